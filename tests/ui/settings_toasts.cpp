/*
 * Shows toasts through option maps and reads them back from the service as a list model. Each test
 * builds its own service, so no toast carries over, and checks either the roles of one row or the
 * titles of the whole list in row order. Rows change through show(), close(), closeAll() or a
 * toast's own duration; the last of these needs a running event loop, which the non-GUI test main
 * provides without needing a display.
 */
#include "components/NotificationService.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using pelmar::NotificationService;

namespace {

QString titleAt(const NotificationService &service, int row)
{
    return service.data(service.index(row), NotificationService::TitleRole).toString();
}

// Reads the titles in model order, so one comparison with the result checks the number of toasts,
// their order and which ones survived.
QStringList titles(const NotificationService &service)
{
    QStringList result;
    for (int row = 0; row < service.rowCount(); ++row)
        result << titleAt(service, row);
    return result;
}

} // namespace

class ToastsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test, except that a name ending in _data supplies the
    // rows for the slot it is named after.
    void optionsFillEveryRole()
    {
        NotificationService service(nullptr);
        // The tester listens to the model's signals and fails the test when they disagree with its
        // contents. It has to be attached before the first show() to watch the insertion itself.
        QAbstractItemModelTester tester(&service);
        service.show(QVariantMap{
            {"title", "Saved"},
            {"description", "line one\nline two"},
            {"status", "success"},
            {"duration", 3000},
            {"isClosable", true},
            {"position", "top"},
            {"withTopMargin", true},
        });
        QCOMPARE(service.rowCount(), 1);
        const QModelIndex toast = service.index(0);
        QCOMPARE(toast.data(NotificationService::TitleRole).toString(), QStringLiteral("Saved"));
        QCOMPARE(toast.data(NotificationService::DescriptionRole).toString(),
                 QStringLiteral("line one\nline two"));
        QCOMPARE(toast.data(NotificationService::StatusRole).toString(), QStringLiteral("success"));
        QCOMPARE(toast.data(NotificationService::DurationRole).toInt(), 3000);
        QCOMPARE(toast.data(NotificationService::IsClosableRole).toBool(), true);
        QCOMPARE(toast.data(NotificationService::PositionRole).toString(), QStringLiteral("top"));
        // The boolean withTopMargin option comes out as a number: 60 when it is true, and 0 in
        // defaults(), where it is left out.
        QCOMPARE(toast.data(NotificationService::TopMarginRole).toInt(), 60);
    }

    void defaults()
    {
        NotificationService service(nullptr);
        service.show(QVariantMap{{"title", "Hello"}});
        const QModelIndex toast = service.index(0);
        QCOMPARE(toast.data(NotificationService::StatusRole).toString(), QStringLiteral("info"));
        QCOMPARE(toast.data(NotificationService::PositionRole).toString(), QStringLiteral("top"));
        // Compared with the class's constant, so that changing the default duration does not
        // require an edit here.
        QCOMPARE(toast.data(NotificationService::DurationRole).toInt(),
                 NotificationService::defaultDurationMs);
        QCOMPARE(toast.data(NotificationService::IsClosableRole).toBool(), false);
        QCOMPARE(toast.data(NotificationService::TopMarginRole).toInt(), 0);
    }

    void statusColours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("success") << "success" << QColor("#38a169");
        QTest::newRow("error") << "error" << QColor("#e53e3e");
        QTest::newRow("info is the accent") << "info" << QColor("#ff5019");
        // An unrecognised status gets the same colour as "info" in the row above, so a toast with
        // a mistyped status still has a defined look.
        QTest::newRow("unknown shows as info") << "warning" << QColor("#ff5019");
    }

    void statusColours()
    {
        QFETCH(QString, status);
        QFETCH(QColor, colour);
        NotificationService service(nullptr);
        service.show(QVariantMap{{"title", "x"}, {"status", status}});
        QCOMPARE(service.index(0).data(NotificationService::ColorRole).value<QColor>(), colour);
    }

    // The two positions grow at opposite ends of a single list. Shown in the order top 1, corner
    // 1, top 2, corner 2, the rows read top 2, top 1, corner 1, corner 2.
    void newestTopToastFirstNewestBottomToastLast()
    {
        NotificationService service(nullptr);
        QAbstractItemModelTester tester(&service);
        service.show(QVariantMap{{"title", "top 1"}, {"position", "top"}});
        service.show(QVariantMap{{"title", "corner 1"}, {"position", "bottom-right"}});
        service.show(QVariantMap{{"title", "top 2"}, {"position", "top"}});
        service.show(QVariantMap{{"title", "corner 2"}, {"position", "bottom-right"}});
        QCOMPARE(titles(service),
                 QStringList({"top 2", "top 1", "corner 1", "corner 2"}));
    }

    void unknownPositionShowsAtTheTop()
    {
        NotificationService service(nullptr);
        service.show(QVariantMap{{"title", "x"}, {"position", "left"}});
        // The role holds the replacement, not the text passed in: "left" is read back as "top".
        QCOMPARE(service.index(0).data(NotificationService::PositionRole).toString(),
                 QStringLiteral("top"));
    }

    void closesAfterItsDuration()
    {
        NotificationService service(nullptr);
        QAbstractItemModelTester tester(&service);
        service.show(QVariantMap{{"title", "short"}, {"duration", 20}});
        // A duration of 0 means that the toast stays, not that it closes at once.
        service.show(QVariantMap{{"title", "stays"}, {"duration", 0}});
        QCOMPARE(service.rowCount(), 2);
        // QTRY_COMPARE processes events while it waits, which gives the 20 ms toast the chance to
        // expire. A plain QCOMPARE would still see both titles.
        QTRY_COMPARE(titles(service), QStringList({"stays"}));
    }

    void closeById()
    {
        NotificationService service(nullptr);
        // Created before the first show(), so that both insertions are counted.
        QSignalSpy countChanged(&service, &NotificationService::countChanged);
        const int first = service.show(QVariantMap{{"title", "a"}});
        const int second = service.show(QVariantMap{{"title", "b"}});
        QVERIFY(first != second);
        service.close(first);
        QCOMPARE(titles(service), QStringList({"b"}));
        service.close(first); // already gone
        QCOMPARE(service.rowCount(), 1);
        // Two show() calls and one effective close() make three signals. The second close(first)
        // finds nothing to remove and must not emit another.
        QCOMPARE(countChanged.count(), 3);
    }

    void closeAll()
    {
        NotificationService service(nullptr);
        QAbstractItemModelTester tester(&service);
        service.show(QVariantMap{{"title", "a"}, {"duration", 10}});
        service.show(QVariantMap{{"title", "b"}, {"position", "bottom-right"}});
        // One toast sits at each end of the list and one still has a pending duration; both have
        // to be gone as soon as the call returns, without waiting for events.
        service.closeAll();
        QCOMPARE(service.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(ToastsTest)
#include "settings_toasts.moc"
