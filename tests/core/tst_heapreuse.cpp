// Memory freed on one thread and allocated again on another, as the network thread's blocks of a
// download are: with keepFreedMemoryForReuse() the blocks of later rounds reuse the pages of the
// first instead of faulting fresh ones in.

#include "core/platform/heapreuse.h"

#include <QByteArray>
#include <QList>
#include <QTest>

#include <sys/resource.h>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizerAllocator = true;
#elif defined(__has_feature)
constexpr bool sanitizerAllocator = __has_feature(address_sanitizer);
#else
constexpr bool sanitizerAllocator = false;
#endif

long minorFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

} // namespace

class TestHeapReuse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void blocksFreedByAnotherThreadAreReused_data();
    void blocksFreedByAnotherThreadAreReused();
};

void TestHeapReuse::initTestCase()
{
    if (sanitizerAllocator)
        QSKIP("AddressSanitizer's allocator replaces the C library's, which is the one tuned here");
    keepFreedMemoryForReuse();
}

void TestHeapReuse::blocksFreedByAnotherThreadAreReused_data()
{
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("blocksAtOnce");
    QTest::newRow("a megabyte, ten at once (a reply's buffer)") << 1024 * 1024 << 10;
    QTest::newRow("256 KiB, forty at once") << 256 * 1024 << 40;
}

void TestHeapReuse::blocksFreedByAnotherThreadAreReused()
{
    QFETCH(int, blockBytes);
    QFETCH(int, blocksAtOnce);
    constexpr int rounds = 12;
    const long pagesPerRound = static_cast<long>(blockBytes) * blocksAtOnce / 4096;

    const long before = minorFaults();
    for (int round = 0; round < rounds; ++round) {
        QList<QByteArray> blocks;
        std::thread receiver([&blocks, blockBytes, blocksAtOnce] {
            for (int i = 0; i < blocksAtOnce; ++i)
                blocks.append(QByteArray(blockBytes, '\x5a'));
        });
        receiver.join();
        QCOMPARE(blocks.size(), blocksAtOnce);
        blocks.clear(); // freed here, on another thread than the one that allocated them
    }
    const long faults = minorFaults() - before;
    // The first round's pages, and some for the threads themselves; fresh pages each round
    // would be twelve times as many.
    QVERIFY2(faults < 2 * pagesPerRound, qPrintable(QStringLiteral("%1 page faults for %2 pages a round")
                                                        .arg(faults).arg(pagesPerRound)));
}

QTEST_GUILESS_MAIN(TestHeapReuse)
#include "tst_heapreuse.moc"
