/*
 * Loads reference PNG pictures from the test data folder and judges a rendered picture against
 * them. MatchesGolden brings both pictures to ARGB32, then either rewrites the reference and
 * succeeds without comparing, or rejects a missing reference, a different size and too many
 * differing pixels, in that order. GoldenSize reads the same path, so a test can learn the
 * expected size beforehand.
 */
#include <gtest/gtest.h>

#include "GoldenImage.h"
#include "tests/support/TestData.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

QSize GoldenSize(const std::string& name) {
    return QImage(QString(KES_TEST_DATA) + "/ui/" + QString::fromStdString(name) + ".png").size();
}

::testing::AssertionResult MatchesGolden(const QImage& picture, const std::string& name, int tolerance,
                                         int maxOffPixels) {
    const QString path = QString(KES_TEST_DATA) + "/ui/" + QString::fromStdString(name) + ".png";
    const QImage actual = picture.convertToFormat(QImage::Format_ARGB32);
    const char* update = std::getenv("KES_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        actual.save(path);
        return ::testing::AssertionSuccess();
    }
    // Converting a null image gives a null image, so a picture that did not load still reaches the
    // isNull check.
    const QImage golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    // A test writes only under the temporary folder: the picture to look at goes there.
    auto fail = [&](const std::string& why) {
        const QString shown =
            QDir::cleanPath(QDir::tempPath() + "/kes-golden/" + QString::fromStdString(name) + ".actual.png");
        QDir().mkpath(QFileInfo(shown).absolutePath());
        actual.save(shown);
        return ::testing::AssertionFailure() << name << ": " << why << " (the picture: " << shown.toStdString() << ")";
    };
    if (golden.isNull())
        return fail("no golden picture");
    // The loop indexes both pictures by the golden one's width and height, so unequal sizes must
    // stop here.
    if (golden.size() != actual.size())
        return fail("size differs");
    int off = 0;
    for (int y = 0; y < golden.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < golden.width(); ++x) {
            // Alpha is not compared. At tolerance 24, red 100 against 124 passes and against 125
            // counts the pixel, once however many channels exceed.
            if (std::abs(qRed(a[x]) - qRed(g[x])) > tolerance || std::abs(qGreen(a[x]) - qGreen(g[x])) > tolerance ||
                std::abs(qBlue(a[x]) - qBlue(g[x])) > tolerance)
                ++off;
        }
    }
    if (off > maxOffPixels)
        return fail(std::to_string(off) + " pixels differ");
    return ::testing::AssertionSuccess();
}
