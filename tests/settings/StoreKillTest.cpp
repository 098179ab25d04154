// kill -9 of a process while it writes the store, at random moments: the store then holds the
// old or the new settings whole, and the next start reads them without waiting on the dead
// writer's lock.
#include "StoreKillSettings.h"
#include "support/TempConfigHome.h"

#include "settings/Registry.h"
#include "settings/RegistryStore.h"
#include "settings/StoredSettings.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <cstdio>
#include <gtest/gtest.h>

namespace {

QByteArray StoredForm(int which) {
    CChatSettings settings;
    storekill::Fill(settings, which);
    return settings.StoredForm();
}

TEST(StoreKill, KilledWriterLeavesOldOrNewSettings) {
    testsupport::TempConfigHome home;
    const QByteArray forms[2] = {StoredForm(0), StoredForm(1)};
    ASSERT_NE(forms[0].size(), forms[1].size());
    QRandomGenerator random(20261216);
    int seen[2] = {0, 0};
    for (int run = 0; run < 50; ++run) {
        QProcess writer;
        writer.start(QStringLiteral(PARLEVOX_STORE_WRITER), {});
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << "run " << run;
        ASSERT_EQ(writer.readLine().trimmed(), "ready");
        QThread::usleep(random.bounded(40000));
        writer.kill(); // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(10000));

        CRegistryValue value;
        ASSERT_EQ(
            CRegistryStore().QueryValue(HKEY_CURRENT_USER, ApplicationKey(), "AppSettings", value),
            RegistrySuccess)
            << "run " << run;
        const int which = value.data == forms[0] ? 0 : value.data == forms[1] ? 1 : -1;
        ASSERT_NE(which, -1) << "run " << run << ": a mixed store of " << value.data.size()
                             << " bytes";
        ++seen[which];
        // The next start reads the settings and can store them again.
        CChatSettings loaded;
        ASSERT_TRUE(LoadSettings(loaded)) << "run " << run;
        EXPECT_EQ(loaded.StoredForm(), forms[which]);
        ASSERT_TRUE(StoreSettings(loaded)) << "run " << run;
    }
    std::printf("kills that left the first settings: %d, the second: %d\n", seen[0], seen[1]);
}

} // namespace
