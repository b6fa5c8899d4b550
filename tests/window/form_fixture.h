/*
 * Builds an UploadViewModel over test doubles: file-backed preferences in a temporary folder, a
 * keychain over an in-memory secret store, an in-memory upload history, a scripted file picker and
 * hand-advanced time. dependencies() hands out pointers to the fixture's own members, so a model
 * from makeModel() must not outlive the fixture.
 */
#pragma once

#include "core/keychain/keychain_manager.h"
#include "platform/preferences.h"
#include "platform/secrets/memory_secret_store.h"
#include "stores/upload_analytics_store.h"
#include "window/manual_scheduler.h"
#include "window/scripted_file_picker.h"
#include "window/upload_view_model.h"

#include <QTemporaryDir>

#include <memory>

namespace vellomar::testing {

// A form model over temporary preferences, a memory keychain, an in-memory
// history, a scripted picker and hand-driven time.
struct FormFixture {
    QTemporaryDir folder;
    // Must stay declared after folder: members are built in declaration order, and this path comes
    // from the temporary directory.
    Preferences preferences{folder.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    KeychainManager keychain{secrets, QStringLiteral("test.vellomar")};
    UploadAnalyticsStore history{UploadAnalyticsStore::Dependencies{}};
    ScriptedFilePicker picker;
    ManualScheduler scheduler;

    UploadViewModel::Dependencies dependencies() {
        UploadViewModel::Dependencies result;
        result.preferences = &preferences;
        result.keychain = &keychain;
        result.history = &history;
        result.filePicker = &picker;
        result.scheduler = &scheduler;
        return result;
    }

    std::unique_ptr<UploadViewModel> makeModel() { return std::make_unique<UploadViewModel>(dependencies()); }

    void store(KeychainKey key, const QString& value) { keychain.save(value, key); }
};

}  // namespace vellomar::testing
