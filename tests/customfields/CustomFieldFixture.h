#pragma once

#include "core/TdmMain.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

// A fresh program folder with its database brought up to date and a
// scripted prompter.
class CustomFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(TdmMain::DataModuleCreate());
        prompter->clear();
    }
    void TearDown() override { TdmMain::closeConnection(); }

    // What the next start does with the definitions: the schema step again.
    void Restart() {
        TdmMain::closeConnection();
        ASSERT_TRUE(TdmMain::DataModuleCreate());
    }

    TempAppDir app;
    PrompterGuard prompter;
};
