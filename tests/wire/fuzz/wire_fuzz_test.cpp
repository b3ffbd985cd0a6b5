// Runs the fuzz entry over the seed corpus and a fixed series of mutations of
// it, so builds without libFuzzer exercise the same checks.
#include "tests/wire/fuzz/wirefuzzcheck.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace {

// Sorted by name, so the seeds come in the same order on each run and a mutation number keeps its
// meaning. A missing directory gives an empty list, which the tests check for.
QList<QByteArray> loadSeeds()
{
    QList<QByteArray> seeds;
    const QDir dir(QStringLiteral(WIRE_FUZZ_CORPUS));
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds.append(file.readAll());
    }
    return seeds;
}

std::optional<std::string> check(const QByteArray &input)
{
    return wirefuzz::checkWireInput(
        reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
}

// Bytes that matter to the parsers turn up more often than chance would bring them.
char interestingByte(std::mt19937 &rng)
{
    static const char bytes[]
        = { ';', '\0', '5', '0', '1', '4', '-', ' ', '$', '|', '\x81', '\xd5', '\xff', 'x' };
    // The table has 14 entries and the range runs from 0 to 21: 14 of 22 draws take a byte from
    // the table, the other 8 draw from all 256 values.
    std::uniform_int_distribution<int> pick(0, int(sizeof bytes) - 1 + 8);
    const int i = pick(rng);
    return i < int(sizeof bytes) ? bytes[i] : char(std::uniform_int_distribution<int>(0, 255)(rng));
}

QByteArray mutate(QByteArray input, const QList<QByteArray> &seeds, std::mt19937 &rng)
{
    // Gives a number from 0 to n - 1, and 0 when n is 0, so an empty input does not lead to an
    // invalid range.
    auto below = [&rng](qsizetype n) {
        return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(n - 1, 0))(rng);
    };
    const int steps = 1 + int(below(4));
    for (int s = 0; s < steps; ++s) {
        switch (below(7)) {
        case 0:
            if (!input.isEmpty())
                input[below(input.size())] = interestingByte(rng);
            break;
        case 1:
            // The + 1 lets the byte also go after the last one.
            input.insert(below(input.size() + 1), interestingByte(rng));
            break;
        case 2:
            if (!input.isEmpty())
                input.remove(below(input.size()), 1 + below(8));
            break;
        case 3: {
            // A stretch repeated many times: long fields and long messages.
            const qsizetype from = below(input.size());
            // A piece has 1 to 16 bytes and is repeated up to 400 times, so one step can add 6400
            // bytes. On an empty input the piece is empty and nothing changes.
            const QByteArray piece = input.mid(from, 1 + below(16));
            input.insert(from, piece.repeated(int(1 + below(400))));
            break;
        }
        case 4:
            // The first byte of a seed is left out because checkWireInput uses it to choose read
            // sizes, not as part of the stream.
            input += seeds[below(seeds.size())].mid(1);
            break;
        case 5:
            input.truncate(below(input.size() + 1));
            break;
        // Only 6 gets here. It changes the first byte and with it how the stream is cut into
        // reads, while the stream stays the same.
        default:
            if (!input.isEmpty())
                input[0] = char(below(256));
            break;
        }
    }
    return input;
}

} // namespace

TEST(WireFuzz, SeedsPassEveryCheck)
{
    const QList<QByteArray> seeds = loadSeeds();
    ASSERT_GE(seeds.size(), 10) << "seed corpus missing: " << WIRE_FUZZ_CORPUS;
    for (const QByteArray &seed : seeds) {
        const auto broken = check(seed);
        EXPECT_FALSE(broken) << *broken << " for " << seed.toHex().constData();
    }
}

TEST(WireFuzz, MutatedInputsPassEveryCheck)
{
    const QList<QByteArray> seeds = loadSeeds();
    ASSERT_FALSE(seeds.isEmpty());
    // A fixed start value makes a failure repeatable with the same standard library; the
    // distributions may give other numbers with another one.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 4000; ++i) {
        const QByteArray input = mutate(seeds[i % seeds.size()], seeds, rng);
        const auto broken = check(input);
        // Stops at the first failure and prints the input in hex, since it may hold any bytes, NUL
        // included.
        ASSERT_FALSE(broken) << *broken << " (mutation " << i << ") for " << input.toHex().constData();
    }
}
