/*
 * Defines the logging category that the window sources and profile follower share.
 */
#include "focus/FocusLogging.h"

Q_LOGGING_CATEGORY(lcFocus, "pelmar.focus")
