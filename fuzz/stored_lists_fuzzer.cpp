// The readers of the stored profile and macro lists: whatever text a store
// entry holds (another version wrote it, the file was damaged, a user edited
// it), loading it must neither crash nor lose the entry's text.
#include "FuzzSupport.h"

#include "device/link/MacroImage.h"
#include "session/MacroStore.h"
#include "device/link/MouseConfig.h"
#include "session/ProfileStore.h"
#include "storage/KeyValueStore.h"

namespace {

const QString deviceName = QStringLiteral("USB DONGLE");

struct Stores
{
    pelmar::KeyValueStore storage{pelmar::fuzz::scratchDirectory()};
    pelmar::ProfileStore profiles{storage};
    pelmar::MacroStore macros{storage};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    pelmar::fuzz::ensureApplication();
    static Stores stores;
    const QString text = QString::fromUtf8(pelmar::fuzz::bytesOf(data, size));
    const QString profileKey = pelmar::ProfileStore::storageKeyPrefix + deviceName;
    const QString macroKey = pelmar::MacroStore::storageKeyPrefix + deviceName;
    FUZZ_CHECK(stores.storage.setItem(profileKey, text));
    FUZZ_CHECK(stores.storage.setItem(macroKey, text));

    stores.profiles.initProfiles(deviceName);
    // Some list is always there: the stored one or the default one.
    FUZZ_CHECK(stores.profiles.count() > 0);
    for (const pelmar::Profile &profile : stores.profiles.profiles()) {
        (void)profile.name();
        (void)profile.isActive();
        if (const auto keys = profile.mouseKeys())
            (void)pelmar::buttonTableToJson(*keys).dump();
        if (const auto config = profile.defaultConfig())
            FUZZ_CHECK(pelmar::MouseConfig::fromJson(config->toJson()) == config);
    }
    (void)stores.profiles.rows();

    const pelmar::MacroList macros = stores.macros.initMacro(deviceName);
    for (const pelmar::MacroRecord &macro : macros)
        (void)pelmar::macros::compileMacro(macro);
    // A list that was read is written back as the same list.
    if (!macros.isEmpty())
        FUZZ_CHECK(pelmar::macroListFromJson(pelmar::macroListToJson(macros)) == macros);
    return 0;
}
