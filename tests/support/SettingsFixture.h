// A fresh settings object and data folder for every test of the engine's
// settings: no Settings.xml, every field back at its constructor value.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "engine/host/StopState.h"
#include "engine/settings/LibSettings.h"

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        settingsPath = testenv::DataFile(L"Settings.xml");
        testenv::RemoveFile(settingsPath);
        g_settings.Modify([this](SettingsFields& f) {
            f = SettingsFields();
            f.m_settingsPath = settingsPath;
        });
        // Open, as Update_Init leaves it: a test before may have closed it.
        MarkLibraryOpen();
    }
    void TearDown() override { testenv::RemoveFile(settingsPath); }

    // Writes Settings.xml with these elements under the root.
    void WriteSettings(const std::string& children, const std::string& root = "Settings")
    {
        testenv::WriteXmlDocument(settingsPath, root, children);
    }

    // What a check leaves in the settings for the update dialogs: the
    // product's name, the version offered and the one installed.
    static void SetOffer(const wchar_t* product, const wchar_t* newVersion, const wchar_t* installedVersion)
    {
        g_settings.Modify([&](SettingsFields& f) {
            f.ProductName = product;
            f.m_newVersion = newVersion;
            f.m_installedVersion = installedVersion;
        });
    }

    std::wstring settingsPath;
    testenv::ComScope com;
};
