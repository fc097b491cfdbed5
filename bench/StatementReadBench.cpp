// Times the OFX and QIF readers on generated statements of 10,000 to 1,000,000 lines,
// beside the time to read the same file into memory. Goals: 100 MB/s or more at every
// size, linear in size (a line of the 1,000,000-line statement costs at most a quarter
// more than one of the 10,000-line statement), and the peak memory of a read of either
// 1,000,000-line statement under twice the file. The 100,000-line statements of both are
// also read once each in fresh processes of their own, as a user's first import reads them
// (no warm heap, no warm reader): goal 100 MB/s or more on that first read too.
#include "core/MemoryRoom.h"
#include "BenchBook.h"
#include "BenchTiming.h"
#include "import/TOFXIn.h"
#include "import/TQIFIn.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kColdRuns = 7;

// Rounds enough that a short read's median is not one that a passing load fell on: about the
// same time for every size.
int RoundsFor(int lines)
{
    return lines <= 10000 ? 15 : lines <= 100000 ? 5 : 3;
}
const char* kTypes[] = {"DEBIT", "CREDIT", "POS", "ATM", "FEE", "INT", "XFER", "DIRECTDEBIT"};
const char* kPayees[] = {"TESCO STORES 2231", "ACME LTD SALARY", "CAFE MUELLER", "HMRC VAT", "BRITISH GAS",
                         "AMAZON MARKETPLACE", "SHELL 4471", "COUNCIL TAX", "WATER BOARD", "RENT PAYMENT"};

QString WriteOFX(const QDir& dir, int lines)
{
    QByteArray text = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\n"
                      "CHARSET:1252\r\nCOMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n"
                      "<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n<TRNUID>1\r\n<STMTRS>\r\n<CURDEF>GBP\r\n"
                      "<BANKACCTFROM>\r\n<BANKID>123456\r\n<ACCTID>12345678\r\n<ACCTTYPE>CHECKING\r\n</BANKACCTFROM>\r\n"
                      "<BANKTRANLIST>\r\n<DTSTART>20240101\r\n<DTEND>20241231\r\n";
    text.reserve(lines * 230);
    for (int i = 0; i < lines; ++i) {
        const int day = i % 28 + 1;
        const int month = (i / 28) % 12 + 1;
        text += "<STMTTRN>\r\n<TRNTYPE>" + QByteArray(kTypes[i % 8]) + "\r\n<DTPOSTED>"
                + QByteArray::number(2024 * 10000 + month * 100 + day) + "120000[0:GMT]\r\n<TRNAMT>"
                + (i % 3 ? "-" : "") + QByteArray::number(1 + i % 997) + "." + QByteArray::number(10 + i % 90)
                + "\r\n<FITID>" + QByteArray::number(90000000 + i) + "\r\n<NAME>" + kPayees[i % 10]
                + "\r\n<MEMO>REF " + QByteArray::number(i * 7) + "\r\n</STMTTRN>\r\n";
    }
    text += "</BANKTRANLIST>\r\n<LEDGERBAL>\r\n<BALAMT>100.00\r\n<DTASOF>20241231\r\n</LEDGERBAL>\r\n"
            "</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
    const QString path = dir.filePath(QStringLiteral("statement-%1.ofx").arg(lines));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

QString WriteQIF(const QDir& dir, int records)
{
    QByteArray text = "!Type:Bank\r\n";
    text.reserve(records * 60);
    for (int i = 0; i < records; ++i) {
        text += "D" + QByteArray::number(i % 28 + 1) + "/" + QByteArray::number((i / 28) % 12 + 1) + "/2024\r\nT"
                + (i % 3 ? "-" : "") + QByteArray::number(1 + i % 997) + "." + QByteArray::number(10 + i % 90)
                + "\r\nP" + kPayees[i % 10] + "\r\nMREF " + QByteArray::number(i) + "\r\n^\r\n";
    }
    const QString path = dir.filePath(QStringLiteral("statement-%1.qif").arg(records));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

double ReadIntoMemory(const QString& path, int rounds)
{
    return BenchTiming::MedianOf([&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            (void)file.readAll();
    }, rounds);
}

// The reading of one file: its rate against its goal, and the lines found.
double Report(const char* reader, int lines, const QString& path, double ms, qsizetype got)
{
    const double mb = QFileInfo(path).size() / 1e6;
    const double rate = mb / (ms / 1000);
    std::printf("%-4s %7d lines %7.1f MB  %8.1f ms  %9.0f lines/s  %7.1f MB/s  (into memory %6.1f ms)%s\n", reader,
                lines, mb, ms, lines / (ms / 1000), rate, ReadIntoMemory(path, RoundsFor(lines)),
                got == lines ? "" : "  WRONG LINE COUNT");
    BenchTiming::Rate(QStringLiteral("%1 reader, %2 lines (%3 MB), warm").arg(QLatin1String(reader)).arg(lines).arg(mb, 0, 'f', 1),
                      rate, QStringLiteral("MB/s"), 100, BenchTiming::Ms(ms), got == lines);
    return ms / lines;
}

// The peak of memory a read of the 1,000,000-line statement adds, against its goal.
void PeakMemory(const char* reader, const QString& path, const std::function<void()>& read)
{
    const double fileMB = QFileInfo(path).size() / 1048576.0;
    const double peak = BenchTiming::PeakAddedMB(read);
    BenchTiming::Result(QStringLiteral("%1 reader, 1,000,000 lines: peak memory").arg(QLatin1String(reader)),
                        QStringLiteral("%1 MB").arg(peak, 0, 'f', 1), QStringLiteral("%1 MB file").arg(fileMB, 0, 'f', 1),
                        QString::number(peak / fileMB, 'f', 2) + u'x', QStringLiteral("< 2.0x the file"), peak < 2 * fileMB);
}

} // namespace

// One read of the file, the first of this process: its time, in milliseconds, and its lines.
int ColdProcess(const QString& kind, const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype got = 0;
    if (kind == u"ofx") {
        TOFXIn reader;
        reader.Filename(path);
        got = reader.FinancialTransactions.size();
    } else {
        TQIFIn reader;
        reader.FileName(path);
        got = reader.FinancialTrans.size();
    }
    BenchBook::Sample("ms", clock.nsecsElapsed() / 1e6);
    BenchBook::Sample("lines", double(got));
    return 0;
}

// The median of first reads, each in a fresh process, against the goal.
void Cold(const char* reader, const QString& kind, const QString& path, int lines)
{
    std::vector<double> samples;
    bool whole = true;
    for (int run = 0; run < kColdRuns; ++run) {
        const auto figures = BenchBook::RunSelf({QStringLiteral("--cold"), kind, path});
        whole = whole && figures.count("ms") && figures.at("lines") == lines;
        samples.push_back(figures.count("ms") ? figures.at("ms") : 0);
    }
    const double ms = BenchTiming::Median(samples);
    const double mb = QFileInfo(path).size() / 1e6;
    const double rate = ms > 0 ? mb / (ms / 1000) : 0;
    std::printf("%-4s %7d lines %7.1f MB  %8.1f ms  %7.1f MB/s  first read in a fresh process (median of %d)%s\n",
                reader, lines, mb, ms, rate, kColdRuns, whole ? "" : "  WRONG LINE COUNT");
    BenchTiming::Rate(QStringLiteral("%1 reader, %2 lines (%3 MB), first read in a fresh process")
                          .arg(QLatin1String(reader)).arg(lines).arg(mb, 0, 'f', 1),
                      rate, QStringLiteral("MB/s"), 100, BenchTiming::Ms(ms), whole);
}

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();   // as the program's process is set up
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments[0] == u"--cold")
        return ColdProcess(arguments[1], arguments[2]);
    QTemporaryDir temp;
    const QDir dir(temp.path());
    {
        const QString ofx = WriteOFX(dir, 100000);
        const QString qif = WriteQIF(dir, 100000);
        Cold("OFX", QStringLiteral("ofx"), ofx, 100000);
        Cold("QIF", QStringLiteral("qif"), qif, 100000);
        QFile::remove(ofx);
        QFile::remove(qif);
    }
    std::printf("Statement readers (medians of %d to %d)\n", RoundsFor(1000000), RoundsFor(10000));
    double perLine10k = 0;
    double perLine1m = 0;
    for (int lines : {10000, 100000, 1000000}) {
        const QString path = WriteOFX(dir, lines);
        qsizetype got = 0;
        const auto read = [&] {
            TOFXIn reader;
            reader.Filename(path);
            got = reader.FinancialTransactions.size();
        };
        const double ms = BenchTiming::MedianOf(read, RoundsFor(lines));
        const double perLine = Report("OFX", lines, path, ms, got);
        if (lines == 10000)
            perLine10k = perLine;
        if (lines == 1000000) {
            perLine1m = perLine;
            PeakMemory("OFX", path, read);
        }
        QFile::remove(path);
    }
    for (int lines : {100000, 1000000}) {
        const QString path = WriteQIF(dir, lines);
        qsizetype got = 0;
        const auto read = [&] {
            TQIFIn reader;
            reader.FileName(path);
            got = reader.FinancialTrans.size();
        };
        const double ms = BenchTiming::MedianOf(read, RoundsFor(lines));
        Report("QIF", lines, path, ms, got);
        if (lines == 1000000)
            PeakMemory("QIF", path, read);
        QFile::remove(path);
    }
    const double ratio = perLine1m / perLine10k;
    BenchTiming::Result(QStringLiteral("OFX reader, time a line at 1,000,000 lines against 10,000"),
                        QStringLiteral("%1 us").arg(perLine1m * 1000, 0, 'f', 2),
                        QStringLiteral("%1 us").arg(perLine10k * 1000, 0, 'f', 2), QString::number(ratio, 'f', 2) + u'x',
                        QStringLiteral("<= 1.25x (linear)"), ratio <= 1.25);
    return 0;
}
