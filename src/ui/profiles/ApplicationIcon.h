#pragma once

#include <QIcon>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>

namespace pelmar {

// An application's icon as its desktop entry names it: a theme icon name
// (looked up in the icon theme, then in the data folders' "pixmaps") or an
// absolute file path. Draws a plain application glyph when there is none.
class ApplicationIcon : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    // Whether the icon was found (otherwise the glyph is drawn).
    Q_PROPERTY(bool found READ isFound NOTIFY sourceChanged)

public:
    explicit ApplicationIcon(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool isFound() const { return !m_icon.isNull(); }

    // The icon `source` names, null when none is found.
    static QIcon iconFor(const QString &source);

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();

private:
    QString m_source;
    QIcon m_icon;
};

} // namespace pelmar
