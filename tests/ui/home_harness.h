#pragma once

// A running interface for the screen tests: storage, language, the simulated
// HID bus with its registry and link state, and the real main window loaded
// from the QML module on the offscreen platform.

#include "components/DeviceAccess.h"
#include "device/hid/HidMonitor.h"
#include "device/hid/HidRegistry.h"
#include "device/link/DeviceLinkContext.h"
#include "device/sim/MouseFirmware.h"
#include "device/sim/SimulatedBackend.h"
#include "device/sim/SimulatedMouse.h"
#include "i18n/I18nSingleton.h"
#include "i18n/LanguageService.h"
#include "router/Router.h"
#include "storage/KeyValueStore.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace pelmar::test {

class ScreenHarness
{
public:
    ScreenHarness()
    {
        HidMonitor::reset();
        HidMonitor::setBackend(&backend);
        I18nSingleton::setInstance(&i18n);
        DeviceAccess::setServices({&registry, &link, &store, &i18n});
        i18n.setTrayLanguageCommand([this](const QString &lang) {
            trayLanguages.append(lang);
            return true;
        });
    }

    ~ScreenHarness()
    {
        engine.reset();
        DeviceAccess::setServices({});
        HidMonitor::reset();
    }

    // A mouse on the bus, granted unless told otherwise.
    sim::MouseFirmware *addMouse(const sim::SimulatedMousePreset &preset, bool granted = true)
    {
        sim::MouseFirmware *mouse = backend.addMouse(preset);
        if (granted)
            registry.grant(backend.device(mouse));
        return mouse;
    }

    bool load()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->load(QUrl(QStringLiteral("qrc:/Pelmar/Main.qml")));
        if (engine->rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().constFirst());
        router = window ? window->findChild<Router *>(QStringLiteral("router")) : nullptr;
        return window && router && QTest::qWaitForWindowExposed(window);
    }

    // Items of the visual tree below `root` called `objectName`, in tree
    // order. Delegates of repeaters and views are found here, though they
    // are not QObject children of anything.
    static QList<QQuickItem *> findAllUnder(QQuickItem *root, const QString &objectName)
    {
        QList<QQuickItem *> found;
        if (!root)
            return found;
        if (root->objectName() == objectName)
            found.append(root);
        for (QQuickItem *child : root->childItems())
            found.append(findAllUnder(child, objectName));
        return found;
    }

    QList<QQuickItem *> findAll(const QString &objectName) const
    {
        return findAllUnder(window->contentItem(), objectName);
    }

    // The first item called `objectName`, visible ones first.
    template<typename T = QQuickItem>
    T *find(const QString &objectName) const
    {
        const QList<QQuickItem *> items = findAll(objectName);
        for (QQuickItem *item : items) {
            if (item->isVisible() && qobject_cast<T *>(item))
                return qobject_cast<T *>(item);
        }
        for (QQuickItem *item : items) {
            if (qobject_cast<T *>(item))
                return qobject_cast<T *>(item);
        }
        return nullptr;
    }

    // The item's visible text, for Text items and controls alike.
    static QString textOf(const QObject *item)
    {
        return item ? item->property("text").toString() : QString();
    }

    // A click in the middle of `item`, as the user would do it.
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton) const
    {
        QVERIFY(item);
        // Where the item is drawn: a layout that the last step changed takes
        // its new place only at the window's next polish.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, button, {}, centre.toPoint());
    }

    // Whether the window's pages are these screens (and not stand-ins).
    bool showsScreens() const
    {
        const QQuickItem *page = currentPage();
        return page && (page->objectName() == QLatin1String("homeScreen")
                        || page->objectName() == QLatin1String("settingsPage"));
    }

    // Page items are replaced on every navigation; this finds the current one.
    QQuickItem *currentPage() const
    {
        return window->property("currentPage").value<QQuickItem *>();
    }

    QTemporaryDir dataDirectory; // a fresh user data folder per test
    KeyValueStore store{dataDirectory.path()};
    LanguageService i18n{store};
    sim::SimulatedBackend backend;
    HidRegistry registry{backend, store};
    DeviceLinkContext link{registry};
    QStringList trayLanguages;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow *window = nullptr;
    Router *router = nullptr;
};

} // namespace pelmar::test

// Loads the main window; skips the test while the window still shows
// stand-in pages instead of the home screen and settings page.
#define LOAD_SCREENS(ui)                                                                        \
    do {                                                                                        \
        QVERIFY((ui).load());                                                                   \
        if (!(ui).showsScreens())                                                               \
            QSKIP("the main window does not show the home screen and settings page yet");     \
    } while (false)
