// SPDX-License-Identifier: MIT
#pragma once
// The page printing service on a fresh state for each test: settings of
// its own, a printer writing a PDF into a temporary folder, the preview
// window hidden, and the printer setup dialog replaced by an answer.
#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "common/hs_reg.h"
#include "log/ui/printform.h"
#include "log/ui/utskrift.h"
#include "paintrecorder.h"
#include "support/testsupport.h"

class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::messages().clear();
        resetSettingsForTests();
        OpenSettings(dir.filePath("norvalde.ini"));
        utskrift::resetForTests();
        utskrift::printer().setOutputFormat(QPrinter::PdfFormat);
        utskrift::printer().setOutputFileName(dir.filePath("side.pdf"));
        utskrift::PrintForm()->PrinterSetupDialog1 = [this](QPrinter&) {
            ++setupShown;
            return setupAnswer;
        };
        utskrift::PrintForm()->hide();
    }
    void TearDown() override
    {
        utskrift::PrintForm()->hide();
        utskrift::resetForTests();
        resetSettingsForTests();
    }

    // Lays out a fresh preview page and draws `routine` on a recorder of
    // that size; `page` keeps the drawing's state afterwards.
    Recording recordPreview(const std::function<void(utskrift::PageDrawing&)>& routine)
    {
        page = utskrift::PageDrawing{};
        utskrift::PageGeometry(page, utskrift::PrintForm());
        PaintRecorder rec(utskrift::PrintForm()->pageSize());
        QPainter p(&rec);
        page.SetSurface(&p);
        routine(page);
        page.SetSurface(nullptr);
        p.end();
        return static_cast<const Recording&>(rec);
    }

    utskrift::PageDrawing page;

    // A device of the preview's resolution, to measure text as the page does.
    PaintRecorder dev;

    QTemporaryDir dir;
    int setupShown = 0;
    bool setupAnswer = true;
};

inline QFont previewFont(const QString& family, int points)
{
    QFont f(family);
    f.setPointSize(points);
    return f;
}
