#include "core/TdmMain.h"
#include "designer/DesignSurface.h"
#include "designer/TfrmFmtDsn.h"
#include "printing/template/TemplateStore.h"
#include "support/ScriptedPrompter.h"
#include "support/TestEnv.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

bool isWhite(QRgb c) {
    return qRed(c) > 245 && qGreen(c) > 245 && qBlue(c) > 245;
}
bool isRedish(QRgb c) {
    return qRed(c) > qGreen(c) + 60 && qRed(c) > qBlue(c) + 60;
}

} // namespace

// A 100 x 150 mm page (378 x 567 template pixels) whose label reaches past
// 100 mm: the canvas shows the paper's edge and margins and marks the label
// that the paper would cut, instead of stretching the white paper to it.
TEST(PaperEdgeCanvas, ShowsThePaperItsMarginsAndWhatFallsOutside) {
    TempAppDir dir;
    PrompterGuard prompter;
    TdmMain::PrepareDatabase();
    const int id = TemplateStore::create(QStringLiteral("窄纸"));
    Template t;
    t.code = TemplateStore::codeFor(id).toUpper();
    t.page.marginLeft = t.page.marginTop = t.page.marginRight = t.page.marginBottom = 10;
    TemplateLabel inside;
    inside.setRect(QRect(60, 200, 100, 30));
    inside.transparent = true;
    t.add(inside);
    TemplateLabel across;
    across.setRect(QRect(300, 100, 120, 30));
    across.transparent = true;
    t.add(across);
    TemplateStore::save(t);
    TemplatePageSettings page;
    page.paperWidth = QStringLiteral("1000");
    page.paperLength = QStringLiteral("1500");
    TemplateStore::writePageSettings(t.code, page);
    {
        TfrmFmtDsn dsn;
        dsn.LoadFormat(t.code);
        dsn.resize(1024, 768);
        dsn.show();
        const QImage img = dsn.surface()->grab().toImage();
        ASSERT_GE(img.width(), 420);

        // Beyond the paper the canvas is no paper.
        EXPECT_FALSE(isWhite(img.pixel(400, 300)));
        EXPECT_FALSE(isWhite(img.pixel(400, 560)));
        EXPECT_TRUE(isWhite(img.pixel(300, 300)));
        // The paper's right edge and a margin 10 mm (38 pixels) inside it are drawn.
        int edge = 0, margin = 0;
        for (int y = 250; y < 550; ++y) {
            edge += qGray(img.pixel(377, y)) < 100;
            margin += !isWhite(img.pixel(378 - 38, y));
        }
        EXPECT_GT(edge, 290);
        EXPECT_GT(margin, 100);
        // The part of the label past the paper is marked; the other label is not.
        EXPECT_TRUE(isRedish(img.pixel(400, 115)));
        int red = 0;
        for (int x = 60; x < 160; ++x)
            for (int y = 200; y < 230; ++y)
                red += isRedish(img.pixel(x, y));
        EXPECT_EQ(red, 0);
    }
    TdmMain::closeConnection();
}
