// SPDX-License-Identifier: MIT
#pragma once
// The program's main window, made anew for each test without the program's
// start-up: settings and recorded messages cleared, a clock that moves 20 s
// at every read, and a scratch folder to point the window at.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/hs_reg.h"
#include "main/ui/filform.h"
#include "support/testsupport.h"

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettingsForTests();
        testsupport::messages().clear();
        form = std::make_unique<TFilForm>();
        // The question about an earlier run's test files, answered "Nei"
        // unless a test says otherwise, and recorded.
        form->askDeleteLeftovers = [this](const QString& question) {
            questions << question;
            return answerDelete;
        };
        clock.stepPerRead = 20.0;
    }
    // The path box chosen, with `path` typed in.
    void useFolder(const QString& path)
    {
        form->Kildevalg->setCurrentIndex(0);
        form->eBane->setEditText(path);
    }
    // The four fields of the "Manuell" tab.
    void setFields(const char* files, const char* blocks, const char* bytes, const char* rounds)
    {
        form->eAntFiler->setText(QLatin1String(files));
        form->eAntBlokk->setText(QLatin1String(blocks));
        form->eBlokk->setText(QLatin1String(bytes));
        form->eRepeat->setText(QLatin1String(rounds));
    }
    QStringList logLines() const { return form->LoggMemo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    QStringList questions;
    bool answerDelete = false;
    QTemporaryDir dir{testsupport::scratchBase()};
    testsupport::FakeClock clock;
    testsupport::ClockScope clockScope{clock};
    std::unique_ptr<TFilForm> form;
};
