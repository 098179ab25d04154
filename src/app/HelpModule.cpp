/*
 * Creates the help window through the help module's exported entry point, or reports why that
 * could not be done.
 */
#include "app/HelpModule.h"

#include "sound/PrivateModule.h"

QWidget* CHelpModule::CreateWindow(const QString& collectionFile, QString& error) {
    // Static, so the module is opened on the first call only; a failed open stays failed and is
    // reported on every later call.
    static const CPrivateModule::Opened module = CPrivateModule::Open(kFileName);
    if (!module.handle) {
        error = module.error;
        return nullptr;
    }
    const auto create =
        reinterpret_cast<CreateWindowFunction>(CPrivateModule::Entry(module, kCreateWindowSymbol));
    if (!create) {
        error = QStringLiteral("the help module has no entry point");
        return nullptr;
    }
    return create(collectionFile);
}
