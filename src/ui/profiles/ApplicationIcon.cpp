#include "profiles/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QQuickWindow>
#include <QStandardPaths>

namespace pelmar {

namespace {

// Where the theme has no such icon, older entries name a picture in the
// data folders' "pixmaps" folder.
QIcon pixmapsIcon(const QString &name)
{
    static const QStringList suffixes = {QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".xpm")};
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const QString &suffix : suffixes) {
            const QString path = folder + QStringLiteral("/pixmaps/") + name + suffix;
            if (QFileInfo(path).isFile())
                return QIcon(path);
        }
    }
    return {};
}

// The icon themes of the data folders the desktop entries came from. Some
// platforms (offscreen, minimal) give Qt no icon folders at all.
void addXdgIconFolders()
{
    QStringList paths = QIcon::themeSearchPaths();
    const qsizetype before = paths.size();
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = folder + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths.append(icons);
    }
    if (paths.size() != before)
        QIcon::setThemeSearchPaths(paths);
}

} // namespace

ApplicationIcon::ApplicationIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

QIcon ApplicationIcon::iconFor(const QString &source)
{
    if (source.isEmpty())
        return {};
    if (QDir::isAbsolutePath(source)) {
        QIcon icon;
        if (QFileInfo(source).isFile())
            icon = QIcon(source);
        // A file that is no picture.
        return icon.pixmap(16).isNull() ? QIcon() : icon;
    }
    addXdgIconFolders();
    // A desktop without an icon theme setting (a bare X session) still has
    // the freedesktop fallback theme.
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon themed = QIcon::fromTheme(source);
    return themed.isNull() ? pixmapsIcon(source) : themed;
}

void ApplicationIcon::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_icon = iconFor(source);
    emit sourceChanged();
    update();
}

void ApplicationIcon::paint(QPainter *painter)
{
    const QRectF area = boundingRect();
    if (!m_icon.isNull()) {
        const QSize size = area.size().toSize();
        const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        const QPixmap pixmap = m_icon.pixmap(size, scale);
        const QSizeF drawn = pixmap.deviceIndependentSize().scaled(area.size(), Qt::KeepAspectRatio);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(QRectF(area.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn), pixmap,
                            QRectF(pixmap.rect()));
        return;
    }
    // The glyph: a window with a title bar.
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal unit = qMin(area.width(), area.height()) / 16.0;
    const QRectF frame(area.center().x() - 7 * unit, area.center().y() - 6 * unit, 14 * unit, 12 * unit);
    painter->setPen(QPen(QColor(0xA0, 0xAE, 0xC0), 1.2 * unit));
    painter->setBrush(QColor(0x4A, 0x55, 0x68));
    painter->drawRoundedRect(frame, 1.5 * unit, 1.5 * unit);
    painter->setBrush(QColor(0xA0, 0xAE, 0xC0));
    painter->drawRect(QRectF(frame.left(), frame.top(), frame.width(), 3 * unit));
}

} // namespace pelmar
