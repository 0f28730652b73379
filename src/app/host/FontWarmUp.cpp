/*
 * Asks for the font families on a worker thread, drops the result and joins on destruction.
 */
#include "host/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

namespace pelmar {

FontWarmUp::FontWarmUp()
    : m_thread([] { QFontDatabase::families(); })
{
}

FontWarmUp::~FontWarmUp()
{
    m_thread.join();
}

} // namespace pelmar
