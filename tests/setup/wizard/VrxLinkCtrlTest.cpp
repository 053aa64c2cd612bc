// The web link of Setup's welcome page: blue text, the link cursor over the text only, and a
// click that opens the target, or the text itself when no target is set.
#include "setup/wizard/VrxLinkCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QUrl>

namespace {

class OpenedUrls : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

class LinkControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        // While the fixture lives, https addresses opened through QDesktopServices go to opened_
        // instead of a browser. Qt looks the slot up by name, which is why OpenedUrls needs
        // Q_OBJECT and a slot called exactly "Open". The handler points into this fixture, so
        // TearDown has to remove it before opened_ is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened_, "Open");
        label_.setGeometry(0, 0, 300, 40);
        label_.setText(QStringLiteral("https://www.example.org/"));
        link_ = new CVrxLinkCtrl(&label_);
        label_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&label_));
    }
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }
    bool LinkCursorAt(QPoint point)
    {
        QTest::mouseMove(&label_, point);
        QApplication::processEvents();
        // The attribute tells whether the label has a cursor set on itself; cursor() alone would
        // also report one inherited from a parent.
        return label_.testAttribute(Qt::WA_SetCursor) && label_.cursor().shape() == Qt::PointingHandCursor;
    }

    OpenedUrls opened_;
    QLabel label_;
    CVrxLinkCtrl* link_ = nullptr;
};

TEST_F(LinkControl, DrawsBlueOnThePagesOwnBackground)
{
    EXPECT_EQ(label_.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_FALSE(label_.autoFillBackground());
}

TEST_F(LinkControl, TheCursorChangesOverTheTextOnly)
{
    const struct {
        const char* name;
        Qt::Alignment alignment;
        bool textAtLeft;
    } cases[] = {
        {"left", Qt::AlignLeft | Qt::AlignVCenter, true},
        {"right", Qt::AlignRight | Qt::AlignVCenter, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        label_.setAlignment(c.alignment);
        const QRect text = link_->GetLinkTextRect();
        // Text as wide as the label would leave no spot beside it to test.
        ASSERT_LT(text.width(), label_.width());
        EXPECT_EQ(text.left() == label_.contentsRect().left(), c.textAtLeft);
        EXPECT_TRUE(LinkCursorAt(text.center()));
        // The second point lies 2 pixels in from the opposite edge, x = 298 or x = 2 in a label
        // 300 wide, at the height of the text's centre, so only the horizontal position can make
        // the difference.
        const QPoint beside = c.textAtLeft ? QPoint(label_.width() - 2, text.center().y()) : QPoint(2, text.center().y());
        EXPECT_FALSE(LinkCursorAt(beside));
    }
}

TEST_F(LinkControl, AClickOpensTheTargetOrElseTheText)
{
    // No target has been set yet, so this click has to open the label's text.
    QTest::mouseClick(&label_, Qt::LeftButton, {}, link_->GetLinkTextRect().center());
    link_->SetLinkTarget("https://kestrova.example/support");
    QTest::mouseClick(&label_, Qt::LeftButton, {}, link_->GetLinkTextRect().center());
    QTest::mouseClick(&label_, Qt::RightButton, {}, link_->GetLinkTextRect().center());
    // A right click that opened something would make this 3. The check is fatal because the next
    // lines index the list.
    ASSERT_EQ(opened_.urls.size(), 2u) << "only the left button opens";
    EXPECT_EQ(opened_.urls[0], QUrl(QStringLiteral("https://www.example.org/")));
    EXPECT_EQ(opened_.urls[1], QUrl(QStringLiteral("https://kestrova.example/support")));
}

} // namespace

#include "VrxLinkCtrlTest.moc"
