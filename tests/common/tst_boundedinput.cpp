/*
 * Checks that json::parseBounded() refuses text that is too large, too deeply nested or contains a
 * NUL, and that userfile::read() and write() refuse anything but regular files. Qt Test runs each
 * test once per row of the _data() function of the same name. In the parse and read tests an empty
 * refusal column means success, and other text must occur in the error message. The file tests
 * build their input in a fresh temporary folder, except for kinds starting with "/", which are
 * used as the path itself.
 */
#include "common/JsonParse.h"
#include "common/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>

using namespace pelmar;

namespace {

// Lists inside each other, closed properly: nested(2) is "[[]]", so depth alone can make the
// parser refuse it.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Opening a FIFO normally blocks until the other end is opened too, so code that opens it without
// precautions would hang the test instead of failing it.
bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace

class TestBoundedInput : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        // The column types must match the row values and the QFETCH types exactly. A bare string
        // literal enters a row as a QString, which is why the texts are wrapped in QByteArray and
        // the refusals are not.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<QString>("refusal"); // empty: parsed

        const qsizetype plenty = json::ParseLimits().maxBytes;
        const int limit = json::ParseLimits().maxDepth;
        QTest::newRow("record") << QByteArray(R"({"a":[1,{"b":"x"}]})") << plenty << "";
        QTest::newRow("white space after") << QByteArray("{\"a\":1} \r\n\t ") << plenty << "";
        // The explicit length counts 7 bytes of JSON, the NUL and 4 bytes after it. Without it the
        // array would end at the NUL and the row would hold valid JSON.
        QTest::newRow("NUL and garbage after") << QByteArray("{\"a\":1}\0{\"b\"", 12) << plenty << "NUL";
        QTest::newRow("NUL inside a string") << QByteArray("[\"a\0b\"]", 7) << plenty << "NUL";
        QTest::newRow("second value after") << QByteArray("{\"a\":1}{\"b\":2}") << plenty << "not valid JSON";
        QTest::newRow("garbage after") << QByteArray("[1] x") << plenty << "not valid JSON";
        QTest::newRow("empty") << QByteArray() << plenty << "not valid JSON";
        QTest::newRow("at the depth limit") << nested(limit) << plenty << "";
        QTest::newRow("one level deeper") << nested(limit + 1) << plenty << "nested deeper";
        QTest::newRow("50000 levels of lists") << nested(50000) << plenty << "nested deeper";
        // The text is also incomplete JSON, so the expected message shows that the depth is
        // reported rather than the syntax error.
        QTest::newRow("50000 levels of objects, unclosed")
            << QByteArray(R"({"a":)").repeated(50000) << plenty << "nested deeper";
        QTest::newRow("brackets inside strings do not count")
            << "[\"" + QByteArray(limit * 2, '[') + "\"]" << plenty << "";
        // A depth count that took the escaped quote for the end of the string would count the
        // braces after it and refuse this text.
        QTest::newRow("escaped quote keeps the string open")
            << "[\"\\\"" + QByteArray(limit * 2, '{') + "\"]" << plenty << "";
        // The limit is inclusive: "[1]" has exactly 3 bytes and passes, "[10]" has 4 and is
        // refused. The cast keeps the value a qsizetype, as the column requires.
        QTest::newRow("at the size limit") << QByteArray("[1]") << qsizetype(3) << "";
        QTest::newRow("above the size limit") << QByteArray("[10]") << qsizetype(3) << "larger than";
    }

    void parse()
    {
        QFETCH(QByteArray, text);
        QFETCH(qsizetype, maxBytes);
        QFETCH(QString, refusal);
        // Only the size limit comes from the row; the depth limit stays at its default, from which
        // the depth rows are built.
        json::ParseLimits limits;
        limits.maxBytes = maxBytes;
        QString error;
        const auto value = json::parseBounded(text, &error, limits);
        if (refusal.isEmpty()) {
            QVERIFY2(value, qPrintable(error));
        } else {
            QVERIFY(!value);
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
    }

    void readOnlyTakesRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("refusal"); // empty: read
        QTest::addColumn<qsizetype>("limit");
        const qsizetype small = 64;
        const qsizetype manyChunks = 200'000; // read in several pieces
        QTest::newRow("small file") << "file" << "" << small;
        QTest::newRow("empty file") << "empty" << "" << small;
        QTest::newRow("at the limit") << "limit" << "" << small;
        QTest::newRow("above the limit") << "large" << "larger than" << small;
        QTest::newRow("at a limit of many chunks") << "limit" << "" << manyChunks;
        QTest::newRow("above a limit of many chunks") << "large" << "larger than" << manyChunks;
        QTest::newRow("missing") << "missing" << "no such file" << small;
        QTest::newRow("folder") << "folder" << "folder" << small;
        // /dev/zero never reaches an end, so the refusal has to come from the kind of file and not
        // from its size.
        QTest::newRow("endless device") << "/dev/zero" << "not a regular file" << small;
        QTest::newRow("FIFO without a writer") << "fifo" << "not a regular file" << small;
    }

    void readOnlyTakesRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, refusal);
        QFETCH(qsizetype, limit);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("input"));
        // The QFile closes when the lambda returns, so the bytes are flushed before
        // userfile::read() opens the path.
        const auto write = [&path](const QByteArray &bytes) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        QByteArray content;
        if (kind == QLatin1String("file"))
            content = "[1]";
        else if (kind == QLatin1String("limit") || kind == QLatin1String("large")) {
            // With a limit of 64, "limit" makes 64 bytes, which must be read, and "large" makes
            // 65, which must be refused.
            content.resize(kind == QLatin1String("limit") ? limit : limit + 1);
            // The period of 26 divides no power of two, so chunks of such sizes start at different
            // letters: offset 65536 holds 'q', as 65536 % 26 is 16.
            for (qsizetype i = 0; i < content.size(); ++i)
                content[i] = char('a' + i % 26); // a misplaced chunk would show
        }
        // "missing" matches no branch, so nothing is created at the path.
        if (kind == QLatin1String("file") || kind == QLatin1String("empty") || kind == QLatin1String("limit")
            || kind == QLatin1String("large"))
            QVERIFY(write(content));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("input")));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(makeFifo(path));
        else if (kind.startsWith(u'/'))
            path = kind;

        QString error;
        const std::optional<QByteArray> read = userfile::read(path, &error, limit);
        if (refusal.isEmpty()) {
            // This tests that the optional holds a value, so an empty file counts as read, with
            // empty content.
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(*read, content);
        } else {
            QVERIFY(!read);
            QVERIFY2(error.contains(refusal), qPrintable(error));
        }
    }

    void writeReplacesOnlyRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::newRow("new name") << "new" << true;
        QTest::newRow("existing file") << "file" << true;
        QTest::newRow("FIFO") << "fifo" << false;
        QTest::newRow("folder") << "folder" << false;
        QTest::newRow("symlink to a FIFO") << "link" << false;
        QTest::newRow("device node") << "/dev/null" << false;
    }

    void writeReplacesOnlyRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("export.json"));
        if (kind == QLatin1String("file")) {
            // The file is closed at the end of this block, so "old" is on disk before
            // userfile::write() replaces it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
        } else if (kind == QLatin1String("fifo")) {
            QVERIFY(makeFifo(path));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("export.json")));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(makeFifo(dir.filePath(QStringLiteral("pipe"))));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")), path));
        } else if (kind.startsWith(u'/')) {
            path = kind;
        }
        // QFileInfo looks at the disk when asked, so both answers are stored before the write. It
        // follows symlinks: for "link" they describe the FIFO behind it.
        const QFileInfo before(path);
        const bool wasFile = before.isFile();
        const bool wasDir = before.isDir();

        QString error;
        QCOMPARE(userfile::write(path, QByteArrayLiteral("{\"a\":1}"), &error), written);
        const QFileInfo after(path);
        if (written) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArrayLiteral("{\"a\":1}"));
        } else {
            QVERIFY(!error.isEmpty());
            // What was there is still there, of the same kind.
            QVERIFY(after.exists());
            // For the FIFO, the link and the device both flags were false, so a regular file put
            // in their place would show here as isFile() turning true.
            QCOMPARE(after.isFile(), wasFile);
            QCOMPARE(after.isDir(), wasDir);
        }
    }
};

// No test needs a window system, so a QCoreApplication is enough. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestBoundedInput)
#include "tst_boundedinput.moc"
