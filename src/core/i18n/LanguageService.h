#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace pelmar {

class KeyValueStore;

// The interface language and the text lookup by localisation key.
//
// One instance serves the whole interface. It starts in the language stored
// under "language" (Simplified Chinese when nothing valid is stored) but does
// not touch storage, the document language or the tray until apply() runs;
// the host and every screen call apply() when they are shown.
//
// QML: t() is a method, so a binding that only calls it is not re-evaluated
// when the language changes. Read `revision` in the binding so that every
// visible text updates at once:
//
//     text: { I18n.revision; return I18n.rich("findDevice", { count: n }) }
//     textFormat: Text.StyledText
//
// Which call to use where:
//   t()     the lookup as the rest of the program expects it: table text with
//           placeholder values HTML-escaped. Use it for keys and comparisons
//           (for example profile names), not for direct display.
//   rich()  for Text items with textFormat Text.StyledText (or RichText): the
//           whole text is escaped once and line breaks become <br/>, so every
//           character, including "&", "<" and "'", shows as written.
//   plain() for places that never interpret markup (PlainText items, window
//           titles, file names, the tray): values are inserted unescaped.
class LanguageService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lang READ lang NOTIFY languageChanged)
    Q_PROPERTY(QString documentLanguage READ documentLanguage NOTIFY documentLanguageChanged)
    Q_PROPERTY(int revision READ revision NOTIFY textsChanged)

public:
    // Returns false when the host could not update the tray menu.
    using TrayLanguageCommand = std::function<bool(const QString &lang)>;

    static inline const QString chinese = QStringLiteral("zh_CN");
    static inline const QString english = QStringLiteral("en_US");
    static inline const QString storageKey = QStringLiteral("language");

    explicit LanguageService(KeyValueStore &store, QObject *parent = nullptr);
    ~LanguageService() override;

    QString lang() const { return m_lang; }
    // "zh" or "en" once apply() has run; empty before.
    QString documentLanguage() const { return m_documentLanguage; }
    int revision() const { return m_revision; }

    // Applies the current language: stores it, sets the document language and
    // sends it to the tray (fire-and-forget). Safe to repeat.
    void apply();

    // Text of `key` in the current language, falling back to Simplified
    // Chinese and then to the key itself. {{name}} markers are filled from
    // `values` (names trimmed, values HTML-escaped, numbers in plain decimal);
    // a marker without a value stays as written. Every text group reads the
    // same table, so there is no group argument.
    Q_INVOKABLE QString t(const QString &key, const QVariantMap &values = {}) const;
    Q_INVOKABLE QString rich(const QString &key, const QVariantMap &values = {}) const;
    Q_INVOKABLE QString plain(const QString &key, const QVariantMap &values = {}) const;

    // Switches to normalizeLanguage(code) and applies it as apply() does, so
    // storage, document language and tray always name the language shown.
    Q_INVOKABLE void changeLanguage(const QString &code);

    // "zh" and "zh_CN" give "zh_CN", "en" and "en_US" give "en_US", anything
    // else (also empty) gives "zh_CN".
    static QString normalizeLanguage(const QString &code);
    // "zh" for "zh_CN" or "zh", otherwise "en".
    static QString documentLanguageFor(const QString &code);

    // The texts under which the onboard profile may have been stored by
    // earlier versions, one per language those versions offered. A profile
    // carrying one of them is the onboard profile, stored as "onboardConfig".
    static QStringList onboardProfileNames();

    void setTrayLanguageCommand(TrayLanguageCommand command);

signals:
    void languageChanged();
    void documentLanguageChanged();
    // Every looked-up text may have changed; emitted with languageChanged.
    void textsChanged();

private:
    QString lookup(const QString &key) const;
    void applyLanguage(const QString &code);
    void setCurrentLanguage(const QString &code);
    void setDocumentLanguage(const QString &language);
    void sendTrayLanguage(const QString &code) const;

    KeyValueStore &m_store;
    TrayLanguageCommand m_trayCommand;
    QString m_lang;
    QString m_documentLanguage;
    int m_revision = 0;
};

} // namespace pelmar
