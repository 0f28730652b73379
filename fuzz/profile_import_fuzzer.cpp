// Taking a profile export file back in, as the profiles panel and pelmarctl do
// with a file the user picked.
#include "FuzzSupport.h"

#include "device/link/MouseConfig.h"
#include "session/ProfileStore.h"
#include "session/ProfileTransfer.h"
#include "storage/KeyValueStore.h"

namespace {

const QString deviceName = QStringLiteral("USB DONGLE");

struct Stores
{
    pelmar::KeyValueStore storage{pelmar::fuzz::scratchDirectory()};
    pelmar::ProfileStore profiles{storage};
    Stores() { profiles.initProfiles(deviceName); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Outcome = pelmar::ProfileTransfer::ImportOutcome;
    pelmar::fuzz::ensureApplication();
    static Stores stores;
    pelmar::ProfileStore &store = stores.profiles;
    if (store.count() != 1)
        store.setProfiles(pelmar::ProfileStore::defaultProfiles());
    const QList<pelmar::Profile> before = store.profiles();

    const auto result = pelmar::ProfileTransfer::importProfile(pelmar::fuzz::bytesOf(data, size), deviceName, store);
    // Every outcome has its message (or deliberately none).
    const auto message = pelmar::ProfileTransfer::messageFor(result.outcome);
    FUZZ_CHECK(result.outcome == Outcome::NothingRead || !message.status.isEmpty());

    if (result.outcome != Outcome::Imported) {
        // A refused file changes nothing.
        FUZZ_CHECK(store.profiles() == before);
        return 0;
    }
    FUZZ_CHECK(store.count() == before.size() + 1);
    const pelmar::Profile &imported = store.profiles().constLast();
    FUZZ_CHECK(imported.name() == result.name && !imported.isActive());
    FUZZ_CHECK(imported.mouseKeys() && imported.defaultConfig());
    // What was imported is what a later start reads back.
    pelmar::ProfileStore reread(stores.storage);
    reread.initProfiles(deviceName);
    FUZZ_CHECK(reread.profiles() == store.profiles());
    return 0;
}
