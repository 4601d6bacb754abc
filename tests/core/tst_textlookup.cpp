/*
 * Tests a lookup that returns the translated text for a key from an INI-style language pack. It
 * falls back to the given default when no pack is set, the pack is gone, or the key is missing
 * from the Language section. Each test writes its pack into the shared temporary folder with
 * writePack and points the lookup at it with setLanguageFile. Most packs share the name Pack, so
 * each test overwrites the file the last one wrote. The tests cover encodings, letter case, value
 * forms, edits and deletion taking effect at the next lookup, and how layoutDirection follows a
 * stated value or the pack's file name.
 */
#include "core/language/textlookup.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

class TestTextLookup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noPackGivesDefaults();
    void packEncodings_data();
    void packEncodings();
    void keyMissingFromPackGivesDefault();
    void otherSectionsAreIgnored();
    void editedPackShowsAtNextLookup();
    void longTextsAreRead();
    void textForms_data();
    void textForms();
    void deletedPackFallsBackToDefaults();
    void layoutDirection_data();
    void layoutDirection();
    void layoutDirectionWithoutReadablePack();

private:
    // Writes the bytes as name plus .ini in the temporary folder, replacing any earlier file, and
    // returns its path. qFatal ends the whole run if the pack cannot be written.
    QString writePack(const QByteArray& bytes, const QString& name = u"Pack"_qs);
    QTemporaryDir m_dir;
    // One lookup serves every test and is never reset; each test points it at its own pack.
    TextLookup m_lookup;
};

QString TestTextLookup::writePack(const QByteArray& bytes, const QString& name)
{
    const QString path = m_dir.filePath(name + u".ini"_qs);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write pack");
    return path;
}

void TestTextLookup::noPackGivesDefaults()
{
    TextLookup lookup;
    QCOMPARE(lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Completed!"_qs);
    // The path names a pack that was never written, so the default must still come back.
    lookup.setLanguageFile(m_dir.filePath(u".ini"_qs));
    QCOMPARE(lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Completed!"_qs);
}

void TestTextLookup::packEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The keys in the pack differ in letter case from the keys looked up, and the section name is
    // lower case. Both must still match, and blanks around the equals sign are dropped.
    const QString text = u"[language]\r\nSMEX9 = Terminé ! ✓\r\nsMex7=Angehalten\r\n"_qs;
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    QTest::newRow("UTF-8") << text.toUtf8();
    // EF BB BF is the UTF-8 byte order mark, and FF FE the UTF-16 little-endian one. Each must be
    // skipped before parsing.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xFF\xFE") + QByteArray(utf16(text));
    // remove works on a copy, so text keeps its CRLF ends for the other rows.
    QTest::newRow("LF line ends") << QString(text).remove(u'\r').toUtf8();
}

void TestTextLookup::packEncodings()
{
    QFETCH(QByteArray, bytes);
    m_lookup.setLanguageFile(writePack(bytes));
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Terminé ! ✓"_qs);
    QCOMPARE(m_lookup.text(u"SMEX7"_qs, u"Stopped"_qs), u"Angehalten"_qs);
}

void TestTextLookup::keyMissingFromPackGivesDefault()
{
    m_lookup.setLanguageFile(writePack("[Language]\nsMex7=Gestoppt\n"));
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Completed!"_qs);
}

void TestTextLookup::otherSectionsAreIgnored()
{
    // The comment line and the Info section are skipped, even though Info holds a value for sMex9.
    m_lookup.setLanguageFile(writePack("; translated by hand\n[Info]\nsMex9=wrong\n[Language]\nsMex8=Fehler:\n"));
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Completed!"_qs);
    QCOMPARE(m_lookup.text(u"sMex8"_qs, u"Error:"_qs), u"Fehler:"_qs);
}

void TestTextLookup::editedPackShowsAtNextLookup()
{
    m_lookup.setLanguageFile(writePack("[Language]\nsMex9=Fertig\n"));
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Fertig"_qs);
    // setLanguageFile is not called again; the changed file must be picked up at the next lookup.
    writePack("[Language]\nsMex9=Abgeschlossen\n");
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Abgeschlossen"_qs);
}

void TestTextLookup::longTextsAreRead()
{
    // A 2047-character value must come back whole.
    const QByteArray text(2047, 'w');
    m_lookup.setLanguageFile(writePack("[Language]\nsUpdate3=" + text + "\n"));
    QCOMPARE(m_lookup.text(u"sUpdate3"_qs, u"x"_qs), QString::fromLatin1(text));
}

void TestTextLookup::textForms_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Dots and brackets belong to the key here and are not read as a section.
    QTest::newRow("brackets in key") << QByteArray("Form1.Lv.Columns[2].Caption=Zustand") << u"Form1.Lv.Columns[2].Caption"_qs
                                     << u"Zustand"_qs;
    QTest::newRow("blanks around text dropped") << QByteArray("sMex9 =   Fertig  ") << u"sMex9"_qs << u"Fertig"_qs;
    // The quotes are removed, but the blanks inside them are kept.
    QTest::newRow("quotes keep blanks") << QByteArray("sMex9=\"  Fertig  \"") << u"sMex9"_qs << u"  Fertig  "_qs;
    QTest::newRow("version placeholder kept") << QByteArray("sUpdate3=Version %S ist da.") << u"sUpdate3"_qs
                                              << u"Version %S ist da."_qs;
    // C2 A0 is UTF-8 for U+00A0. The no-break space must stay and not be trimmed like a blank.
    QTest::newRow("no-break space kept") << QByteArray("sMex8=Erreur\xC2\xA0:") << u"sMex8"_qs << u"Erreur\u00A0:"_qs;
}

void TestTextLookup::textForms()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    m_lookup.setLanguageFile(writePack("[Language]\n" + line + "\n"));
    QCOMPARE(m_lookup.text(key, u"default"_qs), expected);
}

void TestTextLookup::deletedPackFallsBackToDefaults()
{
    const QString path = writePack("[Language]\nsMex9=Fertig\n");
    m_lookup.setLanguageFile(path);
    // Removing the pack after it was chosen makes the lookup fall back to the default at the next
    // call.
    QVERIFY(QFile::remove(path));
    QCOMPARE(m_lookup.text(u"sMex9"_qs, u"Completed!"_qs), u"Completed!"_qs);
}

void TestTextLookup::layoutDirection_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Qt::LayoutDirection>("expected");
    QTest::newRow("stated right to left") << u"Pack"_qs << QByteArray("[Language]\nLayoutDirection=RightToLeft\n")
                                          << Qt::RightToLeft;
    // Both the key and the value of LayoutDirection match in any letter case.
    QTest::newRow("stated in other letter case") << u"Pack"_qs
                                                 << QByteArray("[Language]\nlayoutdirection = righttoleft\n")
                                                 << Qt::RightToLeft;
    QTest::newRow("nothing stated, Latin name") << u"Pack"_qs << QByteArray("[Language]\nsMex9=Fertig\n")
                                                << Qt::LeftToRight;
    // With nothing stated, an Arabic or Hebrew pack name gives right to left.
    QTest::newRow("nothing stated, Arabic name") << u"العربية"_qs << QByteArray("[Language]\nsMex9=اكتمل!\n")
                                                 << Qt::RightToLeft;
    QTest::newRow("nothing stated, Hebrew name") << u"עברית"_qs << QByteArray("[Language]\n") << Qt::RightToLeft;
    QTest::newRow("stated left to right wins over the name")
        << u"العربية"_qs << QByteArray("[Language]\nLayoutDirection=LeftToRight\n") << Qt::LeftToRight;
    // An unknown value is ignored, and the direction comes from the pack name.
    QTest::newRow("unknown value: the name decides")
        << u"فارسی"_qs << QByteArray("[Language]\nLayoutDirection=sideways\n") << Qt::RightToLeft;
    // A LayoutDirection line counts only inside the Language section.
    QTest::newRow("stated in another section only")
        << u"Pack"_qs << QByteArray("[Info]\nLayoutDirection=RightToLeft\n[Language]\n") << Qt::LeftToRight;
}

void TestTextLookup::layoutDirection()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    m_lookup.setLanguageFile(writePack(bytes, name));
    // QTEST compares the result with the row's expected column.
    QTEST(m_lookup.layoutDirection(), "expected");
}

// The built-in English texts are shown then, whatever the chosen pack's name.
void TestTextLookup::layoutDirectionWithoutReadablePack()
{
    TextLookup lookup;
    // With no pack chosen, the direction is left to right.
    QCOMPARE(lookup.layoutDirection(), Qt::LeftToRight);
    const QString path = writePack("[Language]\nLayoutDirection=RightToLeft\n", u"עברית"_qs);
    lookup.setLanguageFile(path);
    QCOMPARE(lookup.layoutDirection(), Qt::RightToLeft);
    QVERIFY(QFile::remove(path));
    // Once the pack is removed, the direction falls back to left to right even though the name is
    // Hebrew.
    QCOMPARE(lookup.layoutDirection(), Qt::LeftToRight);
}

QTEST_GUILESS_MAIN(TestTextLookup)
#include "tst_textlookup.moc"
