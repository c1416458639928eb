// A fresh settings object and data folder for every test of the engine's
// settings: no Settings.xml, every field back at its constructor value.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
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
    }
    void TearDown() override { testenv::RemoveFile(settingsPath); }

    // Writes Settings.xml with these elements under the root.
    void WriteSettings(const std::string& children, const std::string& root = "Settings")
    {
        testenv::WriteXmlDocument(settingsPath, root, children);
    }

    std::wstring settingsPath;
    testenv::ComScope com;
};
