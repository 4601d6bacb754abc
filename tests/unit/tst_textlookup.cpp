/*
 * Checks TextLookup::SetLanguageVar against language packs written into a temporary folder: init
 * points m_texts at Pack.ini and removes any earlier file, a test writes bytes, and each lookup
 * returns either the pack's value or the default it was given. The cases cover the UTF-8, UTF-8
 * with BOM and UTF-16 LE encodings, INI parsing rules, missing or garbled packs, and edits between
 * lookups. The edit test shows that each lookup reads the file's current content.
 */
#include "settings/textlookup.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray utf16LeWithBom(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The byte order mark is added by hand, ahead of the encoder's output.
    return QByteArray("\xFF\xFE") + QByteArray(encoder(text));
}

} // namespace

class TestTextLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void readsPackInEachEncoding_data();
    void readsPackInEachEncoding();
    void readsValues_data();
    void readsValues();
    void noPackGivesDefault();
    void editedPackShowsAtNextLookup();

private:
    void writePack(const QByteArray& bytes);

    // Shared by all tests; init removes Pack.ini, so each test starts without a pack.
    QTemporaryDir m_folder;
    QString m_pack;
    TextLookup m_texts;
};

void TestTextLookup::init()
{
    m_pack = m_folder.path() + u"/Pack.ini"_s;
    QFile::remove(m_pack);
    m_texts.setLanguageFile(m_pack);
}

void TestTextLookup::writePack(const QByteArray& bytes)
{
    QFile file(m_pack);
    // Truncate makes a shorter rewrite replace the whole earlier pack. The file closes on scope
    // exit, before the lookup reads it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void TestTextLookup::readsPackInEachEncoding_data()
{
    // Non-ASCII characters make a wrong choice of encoding show up as a mismatch.
    const QString pack = u"[Language]\r\nsMex9=Größe – fertig ✓\r\nsMex7=Arrêté\r\n"_s;
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8") << pack.toUtf8();
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + pack.toUtf8();
    QTest::newRow("UTF-16 LE with BOM") << utf16LeWithBom(pack);
}

void TestTextLookup::readsPackInEachEncoding()
{
    QFETCH(QByteArray, bytes);
    writePack(bytes);
    QCOMPARE(m_texts.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Größe – fertig ✓"_s);
    QCOMPARE(m_texts.SetLanguageVar(u"sMex7"_s, u"Stopped"_s), u"Arrêté"_s);
}

void TestTextLookup::readsValues_data()
{
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("names ignore letter case") << QByteArray("[LANGUAGE]\nSMEX9=Done\n") << u"sMex9"_s << u"Done"_s;
    QTest::newRow("key missing") << QByteArray("[Language]\nsMex8=Oops\n") << u"sMex9"_s << u"default"_s;
    QTest::newRow("other section ignored") << QByteArray("[Other]\nsMex9=Wrong\n[Language]\n") << u"sMex9"_s
                                           << u"default"_s;
    QTest::newRow("brackets in key") << QByteArray("[Language]\nForm1.Lv.Columns[2].Caption=Zustand\n")
                                     << u"Form1.Lv.Columns[2].Caption"_s << u"Zustand"_s;
    QTest::newRow("blanks around text dropped") << QByteArray("[Language]\nsMex9 =   Done  \n") << u"sMex9"_s
                                                << u"Done"_s;
    QTest::newRow("quotes keep blanks") << QByteArray("[Language]\nsMex9=\"  Done  \"\n") << u"sMex9"_s
                                        << u"  Done  "_s;
    QTest::newRow("comment lines skipped") << QByteArray("[Language]\n; sMex9=Comment\nsMex9=Done\n") << u"sMex9"_s
                                           << u"Done"_s;
    QTest::newRow("percent kept") << QByteArray("[Language]\nsUpdate3=Version %S ist da.\n") << u"sUpdate3"_s
                                  << u"Version %S ist da."_s;
    // The explicit length of 10 keeps the embedded zero bytes; built from the C string alone, the
    // array would end at the first zero.
    QTest::newRow("not an INI file") << QByteArray("\x00\x01\x02garbage", 10) << u"sMex9"_s << u"default"_s;
}

void TestTextLookup::readsValues()
{
    QFETCH(QByteArray, pack);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    writePack(pack);
    QCOMPARE(m_texts.SetLanguageVar(key, u"default"_s), expected);
}

void TestTextLookup::noPackGivesDefault()
{
    // Without setLanguageFile the lookup returns the default.
    TextLookup fresh;
    QCOMPARE(fresh.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Completed!"_s);
    // A chosen pack that is not there (an empty choice names "Langs/.ini").
    m_texts.setLanguageFile(m_folder.path() + u"/Langs/.ini"_s);
    QCOMPARE(m_texts.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Completed!"_s);
}

void TestTextLookup::editedPackShowsAtNextLookup()
{
    writePack("[Language]\nsMex9=Fertig!\n");
    QCOMPARE(m_texts.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Fertig!"_s);
    // The second value is returned without setting the file again.
    writePack("[Language]\nsMex9=Erledigt!\n");
    QCOMPARE(m_texts.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Erledigt!"_s);
    QVERIFY(QFile::remove(m_pack));
    // Once the file is deleted, the lookup falls back to the default.
    QCOMPARE(m_texts.SetLanguageVar(u"sMex9"_s, u"Completed!"_s), u"Completed!"_s);
}

QTEST_GUILESS_MAIN(TestTextLookup)
#include "tst_textlookup.moc"
