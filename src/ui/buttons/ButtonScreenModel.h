#pragma once

#include "i18n/LanguageService.h"
#include "keys/ChosenFunction.h"
#include "keys/FactoryCheck.h"
#include "keys/KeyTables.h"
#include "session/DeviceSession.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace pelmar {

// The logic of the button settings screen: what each hotspot shows, which
// buttons can be restored, and every change the screen makes to the buttons,
// whether a panel row was clicked, a function dropped on a hotspot or a
// restore asked for. Each change goes to the session's live table first,
// then to the profile active in the store, then to the mouse.
// Messages go to the window's toasts.
class ButtonScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(pelmar::LanguageService *i18n READ i18n WRITE setI18n NOTIFY i18nChanged)
    // Per layout position: the text of the hotspot, its accessible name, and
    // whether its record is off its factory action (then it can be restored).
    Q_PROPERTY(QStringList buttonTexts READ buttonTexts NOTIFY buttonsChanged)
    Q_PROPERTY(QStringList hotspotNames READ hotspotNames NOTIFY buttonsChanged)
    Q_PROPERTY(QVariantList restorable READ restorable NOTIFY buttonsChanged)
    Q_PROPERTY(bool restoreAllEnabled READ restoreAllEnabled NOTIFY buttonsChanged)
    Q_PROPERTY(QVariantMap pictureBox READ pictureBox NOTIFY pictureBoxChanged)
    // Per panel tab (Tab order): {group, row} of the row clicked last, or null.
    Q_PROPERTY(QVariantList highlights READ highlights NOTIFY highlightsChanged)

public:
    // The assignment panel's tabs that list catalogue rows.
    enum Tab { SystemTab = 0, KeyboardTab = 1, InstructionTab = 2 };
    Q_ENUM(Tab)

    static constexpr int leftButton = 0;
    static constexpr int messageDurationMs = 3000;

    explicit ButtonScreenModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);
    LanguageService *i18n() const { return m_i18n; }
    void setI18n(LanguageService *i18n);

    QStringList buttonTexts() const;
    QStringList hotspotNames() const;
    QVariantList restorable() const;
    bool restoreAllEnabled() const;
    QVariantMap pictureBox() const;
    QVariantList highlights() const;

    // The tab's catalogue section for the panel: a list of groups
    // { name, rows: [{ name, desc, type, code1, code2, code3 }] }.
    Q_INVOKABLE QVariantList groups(int tab) const;
    // The drag payload of a row: the JSON text of { type, keyName, code1,
    // code2, code3 }, keyName as that tab names the function now.
    Q_INVOKABLE QString rowKeyCode(int tab, int group, int row) const;

    // A click on hotspot `position`.
    Q_INVOKABLE void selectButton(int position);
    // A click on a panel row: gives its function to the selected button.
    // False when nothing changed (no selection, the left button, no such row).
    Q_INVOKABLE bool chooseRow(int tab, int group, int row);
    // A drop on hotspot `position`; `keyCode` is the drag's "keyCode" entry,
    // a JSON text or an object. False when nothing changed.
    Q_INVOKABLE bool dropOn(int position, const QVariant &keyCode);
    // The restore popover of hotspot `position`.
    Q_INVOKABLE void restoreButton(int position);
    // The confirmed restore-all dialog.
    Q_INVOKABLE void restoreAll();

signals:
    void sessionChanged();
    void i18nChanged();
    void buttonsChanged();
    void pictureBoxChanged();
    void highlightsChanged();

private:
    QString translate(const QString &key) const;
    Translate translator() const;
    FactoryVariant factoryVariant() const;
    const KeyInfo *rowAt(int tab, int group, int row) const;
    std::optional<ChosenFunction> chosenFromRow(int tab, int group, int row) const;
    // Gives `chosen` to the button at `position` (live table, profile,
    // mouse); refuses the left button with a message.
    bool assign(int position, const ChosenFunction &chosen);
    void showMessage(const QString &text) const;
    void onSelectionChanged();

    QPointer<DeviceSession> m_session;
    QPointer<LanguageService> m_i18n;
    QList<std::optional<std::pair<int, int>>> m_highlights{{}, {}, {}};
    int m_lastSelection = -1;
};

} // namespace pelmar
