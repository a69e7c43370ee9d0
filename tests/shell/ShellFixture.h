#pragma once

#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh program folder with its database brought up to date, a scripted
// prompter, and the autostart folder redirected into the temporary folder.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TdmMain::DataModuleCreate());
        prompter->clear();
    }
    void TearDown() override {
        TdmMain::closeConnection();
        qApp->setStyleSheet({});
    }

    TempAppDir app;
    PrompterGuard prompter;
    TempXdgConfig m_xdg;
};
