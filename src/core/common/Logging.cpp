/*
 * Defines the logging categories the header declares, so each has one definition to link against.
 * The string is the name Qt's filter rules match, as in pelmar.hid.debug=false.
 */
#include "common/Logging.h"

Q_LOGGING_CATEGORY(lcHost, "pelmar.host")
Q_LOGGING_CATEGORY(lcStorage, "pelmar.storage")
Q_LOGGING_CATEGORY(lcI18n, "pelmar.i18n")
Q_LOGGING_CATEGORY(lcHid, "pelmar.hid")
Q_LOGGING_CATEGORY(lcChannel, "pelmar.channel")
Q_LOGGING_CATEGORY(lcMouse, "pelmar.mouse")
Q_LOGGING_CATEGORY(lcSim, "pelmar.sim")
Q_LOGGING_CATEGORY(lcKeys, "pelmar.keys")
Q_LOGGING_CATEGORY(lcSession, "pelmar.session")
Q_LOGGING_CATEGORY(lcStore, "pelmar.store")
Q_LOGGING_CATEGORY(lcUi, "pelmar.ui")
Q_LOGGING_CATEGORY(lcDpi, "pelmar.dpi")
