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
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_xdg.path().toUtf8());
        ASSERT_TRUE(TdmMain::DataModuleCreate());
        prompter->clear();
    }
    void TearDown() override {
        TdmMain::closeConnection();
        qApp->setStyleSheet({});
        if (m_oldXdg.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
    }

    TempAppDir app;
    PrompterGuard prompter;
    QTemporaryDir m_xdg;

private:
    QByteArray m_oldXdg;
};
