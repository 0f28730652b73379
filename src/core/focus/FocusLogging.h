#pragma once

#include <QLoggingCategory>

// pelmar.focus: which window is in front and the profile switching after it.
Q_DECLARE_LOGGING_CATEGORY(lcFocus)
