/*
 * Runs a display settings page inside a property sheet and checks that its controls and the stored
 * elements stay in step. Four element definitions are registered once for the suite, while every
 * test gets its own settings, page and sheet. A test calls Open() before it touches a control,
 * drives the page through helpers that take control ids, and reads the outcome from the settings
 * or the controls. Small subclasses replace the colour dialog, the sheet's answer and the sample
 * drawer, so nothing waits for a user. The image hooks are global and are emptied after each test.
 */
#include "framework/controls/KepDisplayPage.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSettingsHooks.h"
#include "framework/windows/KepPropertySheet.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyleOptionComboBox>

#include <optional>

#include "ControlTestSupport.h"
#include "tests/support/TestData.h"

namespace {

// Only element 904 carries this bit, and its colour list is the one that starts with a no-colour
// entry.
constexpr uint32_t kNoColorAllowed = 0x40;
// A background with an image context, a text with every property on it, a text that takes
// its face from the first text, and a background that may have no colour.
const KepDisplayElementDef kDisplayDefs[] = {
    {901, kKepElementBackground | kKepElementColor | kKepElementImage, 0, 0xEEFFFF, 2, 902, 0, 0},
    {902, kKepElementText | kKepElementFace | kKepElementBold | kKepElementItalic | kKepElementColor | kKepElement3D, 0,
     0x800000, 0, 901, 0, 0},
    {903, kKepElementText | kKepElementColor, 0, 0x000080, 0, 901, 902, 0},
    {904, kKepElementBackground | kKepElementColor | kNoColorAllowed, 0, 0xFFFFFFFF, 0, 0, 0, 0},
};

// Records what the page asks the sample drawer to paint.
class RecordingDisplay : public CKepDisplaySettings {
public:
    // Ids are kept instead of pointers, and 0 stands for a text or background that was passed as
    // null.
    struct Drawn {
        uint16_t id, scheme, text, background;
    };
    // Mutable because DrawSample() is const. It stays empty until the first sample is drawn, so a
    // test can tell "not drawn" from any ids.
    mutable std::optional<Drawn> drawn;
    bool DrawSample(KepDC&, const KepRect&, uint16_t id, uint16_t scheme, const CKepDisplayElement* text,
                    const CKepDisplayElement* background) const override
    {
        drawn = Drawn{id, scheme, text != nullptr ? text->GetId() : uint16_t(0),
                      background != nullptr ? background->GetId() : uint16_t(0)};
        return true;
    }
};

class DisplayTestPage : public CKepDisplayPage {
public:
    using CKepDisplayPage::CKepDisplayPage;
    std::optional<KepColor> chosen; // none: the colour dialog is cancelled
    int dialogs = 0;

protected:
    // Takes the place of the modal dialog. On cancel the colour passed in is left untouched, and
    // the call is still counted, so a test can tell a cancelled dialog from one that was not
    // opened.
    bool ChooseColor(KepColor& color) override
    {
        ++dialogs;
        if (!chosen)
            return false;
        color = *chosen;
        return true;
    }
};

// Answers the page's question number 3 with 2, the value the preview test expects to arrive as the
// scheme. Every other message goes on to the base sheet.
class SchemeSheet : public CKepPropertySheet {
public:
    SchemeSheet() : CKepPropertySheet("Options") {}

protected:
    LRESULT OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == KEP_PAGE_ASK_SHEET && wParam == 3)
            return 2;
        return CKepPropertySheet::OnMessage(message, wParam, lParam);
    }
};

class DisplayPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The registered definitions and order are static, so they outlive any one settings
        // object; they are cleared before the suite registers its own and again after its last
        // test.
        CKepDisplaySettings::ResetOrderForTest();
        CKepDisplaySettings::RegisterElementDefs(int(std::size(kDisplayDefs)), kDisplayDefs);
        // The names below match these ids by position: 903 is "Caption", 901 "Background", 904
        // "Panel" and 902 "Body Text". The order differs from the alphabetical one on purpose of
        // the list test, which expects the rows sorted by name.
        static constexpr uint16_t kOrder[] = {903, 901, 904, 902};
        CKepDisplaySettings::RegisterElementOrder(4, kOrder, "Caption|Background|Panel|Body Text", "Caption|||Text");
    }
    static void TearDownTestSuite() { CKepDisplaySettings::ResetOrderForTest(); }

    void SetUp() override
    {
        // The page's controls come from the application's own dialog resources, found relative to
        // the test data folder, so this has to precede Open().
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        settings.Init(0, 0);
        // Gives Body Text a known face and bold, which differ from its definition's defaults; the
        // linked-text and reset tests rely on both.
        settings.GetElement(902)->SetFace("DejaVu Sans");
        settings.GetElement(902)->SetBold(true);
    }
    void TearDown() override { KepSetSettingsHooks({}); }

    // The page's controls are looked up only after this. Settings or hooks that the page should
    // show from the start are set before the call.
    void Open()
    {
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    // Rows follow the sorted names: 0 is Background (901), 1 Body Text (902), 2 Caption (903) and
    // 3 Panel (904).
    void Select(int row)
    {
        List()->setCurrentRow(row);
    }
    // Moves the selection and then sends the page the CBN_SELCHANGE that a user's pick would
    // cause, with the control id in the low word and the code in the high word.
    void Choose(int id, int index)
    {
        Combo(id)->setCurrentIndex(index);
        KepSendMessage(&page, WM_COMMAND, MakeWParam(uint16_t(id), CBN_SELCHANGE), 0);
    }
    // click() toggles a check box and emits clicked, as a user's press does, whereas setChecked()
    // changes the state without that signal.
    void Click(int id) { qobject_cast<QAbstractButton*>(page.GetDlgItem(id))->click(); }
    QListWidget* List() const { return qobject_cast<QListWidget*>(page.GetDlgItem(CKepDisplayPage::kElements)); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(page.GetDlgItem(id)); }
    bool Enabled(int id) const { return page.GetDlgItem(id)->isEnabled(); }
    // Asks whether the control would show if the page did. The tests never show the sheet, so
    // isVisible() would be false for every control.
    bool Shown(int id) const { return page.GetDlgItem(id)->isVisibleTo(&page); }
    bool Checked(int id) const { return qobject_cast<QAbstractButton*>(page.GetDlgItem(id))->isChecked(); }
    uint32_t ColorData(int index) const
    {
        // Read as 64 bits and then narrowed, so a value with the top bit set, such as 0xFFFFFFFF,
        // keeps all its bits.
        return static_cast<uint32_t>(Combo(CKepDisplayPage::kColor)->itemData(index).toLongLong());
    }

    // The page is built with a pointer to the settings, so they are declared first and destroyed
    // after it.
    RecordingDisplay settings;
    DisplayTestPage page{&settings};
    SchemeSheet sheet;
};

TEST_F(DisplayPageTest, ListsElementsByNameAndShowsTheFirst)
{
    Open();
    ASSERT_EQ(List()->count(), 4);
    const char* names[] = {" Background", " Body Text", " Caption", " Panel"};
    const uint16_t ids[] = {901, 902, 903, 904};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(List()->item(row)->text().toStdString(), names[row]);
        EXPECT_EQ(List()->item(row)->data(Qt::UserRole).toInt(), ids[row]);
    }
    EXPECT_EQ(page.GetCurrentElement(), 901);
    // A background: image controls instead of the font controls; no image library, no image.
    EXPECT_TRUE(Shown(CKepDisplayPage::kUseImage));
    EXPECT_FALSE(Shown(CKepDisplayPage::kFace));
    EXPECT_FALSE(Checked(CKepDisplayPage::kUseImage));
    EXPECT_FALSE(Enabled(CKepDisplayPage::kImage));
    // Its colour is no standard colour: a seventeenth entry carries it.
    ASSERT_EQ(Combo(CKepDisplayPage::kColor)->count(), 17);
    EXPECT_EQ(ColorData(16), 0xEEFFFFu);
    EXPECT_EQ(Combo(CKepDisplayPage::kColor)->currentIndex(), 16);
    EXPECT_FALSE(page.IsModified());

    const KepRect& preview = page.GetPreviewRect();
    const QRect group = page.GetDlgItem(CKepDisplayPage::kPreviewGroup)->geometry();
    EXPECT_EQ(preview.left, group.left() + group.width() / 16);
    // Written as top plus height because QRect::bottom() is one less than that. The preview is
    // inset by a sixteenth of the group's width on the left and an eighth of its height at the
    // bottom.
    EXPECT_EQ(preview.bottom, group.top() + group.height() - group.height() / 8);
}

TEST_F(DisplayPageTest, AStandardColourReplacesTheCustomEntry)
{
    Open();
    // Index 15 is the last standard colour. With it chosen the custom entry at 16 has no use, so
    // the count falls from 17 to 16.
    Choose(CKepDisplayPage::kColor, 15);
    EXPECT_EQ(settings.GetElement(901)->GetColor(), GetStandardColor(15));
    EXPECT_EQ(Combo(CKepDisplayPage::kColor)->count(), 16);
    EXPECT_EQ(Combo(CKepDisplayPage::kColor)->currentIndex(), 15);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(DisplayPageTest, ColourEntriesFillTheirWholeEntry)
{
    Open();
    const auto rgb = [](const QImage& image, int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return KepColor(KepRgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
    };
    // The selection field: the element's colour (custom 0xEEFFFF) up to 1 pixel from its right end.
    QComboBox* colours = Combo(CKepDisplayPage::kColor);
    colours->resize(120, 24);
    const QImage field = colours->grab().toImage();
    QStyleOptionComboBox option;
    option.initFrom(colours);
    option.subControls = QStyle::SC_All;
    // The style decides where the field lies beside the arrow, so the sample points are taken from
    // its answer and not from fixed positions.
    const QRect edit = colours->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, colours);
    EXPECT_EQ(rgb(field, edit.right() - 2, edit.center().y()), 0xEEFFFFu);
    EXPECT_EQ(rgb(field, edit.left() + 2, edit.center().y()), 0xEEFFFFu);

    // An entry of the open list: 2 pixels in from the sides, framed in black.
    QImage entry(100, 16, QImage::Format_RGB32);
    {
        QPainter painter(&entry);
        QStyleOptionViewItem item;
        item.rect = entry.rect();
        item.font = colours->font();
        // Paints row 12 through the list's delegate straight into the image, so the drop-down need
        // not be opened.
        colours->view()->itemDelegate()->paint(&painter, item, colours->model()->index(12, 0));
    }
    EXPECT_EQ(rgb(entry, 1, 8), KepGetSysColor(COLOR_WINDOW));
    EXPECT_EQ(rgb(entry, 2, 8), 0u);
    EXPECT_EQ(rgb(entry, 50, 8), GetStandardColor(12));
    // In an entry 100 pixels wide, columns 98 and 99 are the margin and 97 is the frame, which
    // makes 96 the last column of colour.
    EXPECT_EQ(rgb(entry, 96, 8), GetStandardColor(12));
}

TEST_F(DisplayPageTest, SwitchingElementsWritesOnlyAfterAChange)
{
    Open();
    // A copy by value, because GetElement() gives access to the live element and comparing that
    // with itself would prove nothing.
    const CKepDisplayElement before = *settings.GetElement(902);
    Select(1); // Body Text
    qobject_cast<QAbstractButton*>(page.GetDlgItem(CKepDisplayPage::kItalic))->setChecked(true); // not yet a change
    Select(2);
    EXPECT_EQ(*settings.GetElement(902), before);
    EXPECT_FALSE(page.IsModified());

    Select(1);
    EXPECT_TRUE(Checked(CKepDisplayPage::kBold));
    // Coming back reloads the controls from the stored element, so the italic tick that was set
    // without a click is gone.
    EXPECT_FALSE(Checked(CKepDisplayPage::kItalic));
    Click(CKepDisplayPage::kItalic);
    Click(CKepDisplayPage::k3D);
    EXPECT_TRUE(settings.GetElement(902)->IsItalic());
    EXPECT_TRUE(settings.GetElement(902)->Is3D());
    EXPECT_EQ(settings.GetElement(902)->GetFace(), "DejaVu Sans");
    EXPECT_TRUE(page.IsModified());
}

TEST_F(DisplayPageTest, AFaceTheSystemLacksIsKeptWhenBoldChanges)
{
    settings.GetElement(902)->SetFace("Face Not Installed");
    Open();
    Select(1);
    EXPECT_EQ(Combo(CKepDisplayPage::kFace)->currentText().toStdString(), " Face Not Installed");
    // SetUp() made the element bold, so this click turns bold off. Writing that change must not
    // swap the missing face for one from the list.
    Click(CKepDisplayPage::kBold);
    EXPECT_EQ(settings.GetElement(902)->GetFace(), "Face Not Installed");
    EXPECT_FALSE(settings.GetElement(902)->IsBold());
}

TEST_F(DisplayPageTest, ALinkedTextShowsItsSourceFaceGreyed)
{
    Open();
    Select(2); // Caption takes its face from Body Text
    EXPECT_TRUE(Shown(CKepDisplayPage::kFace));
    // Caption's definition has no face or bold flag of its own and names 902 as its source, so the
    // controls show that element's values but cannot be edited. Its colour flag keeps the colour
    // list enabled.
    EXPECT_EQ(Combo(CKepDisplayPage::kFace)->currentText().toStdString(), " DejaVu Sans");
    EXPECT_TRUE(Checked(CKepDisplayPage::kBold));
    EXPECT_FALSE(Enabled(CKepDisplayPage::kFace));
    EXPECT_FALSE(Enabled(CKepDisplayPage::kBold));
    EXPECT_FALSE(Enabled(CKepDisplayPage::k3D));
    EXPECT_TRUE(Enabled(CKepDisplayPage::kColor));
}

TEST_F(DisplayPageTest, NoColourEntryOnlyWhereAllowed)
{
    Open();
    Select(3); // Panel
    // Here 17 is the no-colour entry plus 16 standard colours. Background below also counts 17,
    // but as 16 standard colours plus its custom one, so the first entry's data is what tells them
    // apart.
    ASSERT_EQ(Combo(CKepDisplayPage::kColor)->count(), 17);
    EXPECT_EQ(ColorData(0), CKepDisplayPage::kNoColor);
    EXPECT_EQ(Combo(CKepDisplayPage::kColor)->currentIndex(), 0);
    Select(0);
    EXPECT_NE(ColorData(0), CKepDisplayPage::kNoColor);
    EXPECT_EQ(Combo(CKepDisplayPage::kColor)->count(), 17);
}

TEST_F(DisplayPageTest, GraphicImageTakesTheContextImageOrTheDefaultColour)
{
    Open();
    // Moves the colour away from its default first, so that the return to 0xEEFFFF below is a
    // visible change.
    Choose(CKepDisplayPage::kColor, 3);
    Click(CKepDisplayPage::kUseImage);
    // No image for the context: the default colour, and still no image list.
    EXPECT_EQ(settings.GetElement(901)->GetImage(), 0);
    EXPECT_EQ(settings.GetElement(901)->GetColor(), 0xEEFFFFu);
    EXPECT_FALSE(Checked(CKepDisplayPage::kUseImage));
    EXPECT_FALSE(Enabled(CKepDisplayPage::kImage));
}

TEST_F(DisplayPageTest, ImagesComeFromTheImageLibrary)
{
    KepSettingsHooks hooks;
    // Kind 1 holds images 10 and 11 and any other kind holds just 20, so the list reads 10, 11,
    // 20. Context 2 is the one in Background's definition, and it leads to image 11.
    hooks.imageCount = [](int kind) { return kind == 1 ? 2 : 1; };
    hooks.imageIdAt = [](int kind, int index) -> uint16_t { return uint16_t(kind == 1 ? 10 + index : 20); };
    hooks.imageDescription = [](uint16_t id) { return "Paper " + std::to_string(id); };
    hooks.contextImage = [](uint16_t context) -> uint16_t { return context == 2 ? 11 : 0; };
    hooks.imageExists = [](uint16_t id) { return id == 10 || id == 11 || id == 20; };
    KepSetSettingsHooks(hooks);
    Open();
    QComboBox* images = Combo(CKepDisplayPage::kImage);
    ASSERT_EQ(images->count(), 3);
    EXPECT_EQ(images->itemText(0).toStdString(), " Paper 10");
    EXPECT_EQ(images->itemData(2).toInt(), 20);

    // Turning the image on picks the context's image 11, at index 1, and sets the colour to 0 with
    // its list disabled.
    Click(CKepDisplayPage::kUseImage);
    EXPECT_EQ(settings.GetElement(901)->GetImage(), 11);
    EXPECT_EQ(settings.GetElement(901)->GetColor(), 0u);
    EXPECT_TRUE(Enabled(CKepDisplayPage::kImage));
    EXPECT_EQ(images->currentIndex(), 1);
    EXPECT_FALSE(Enabled(CKepDisplayPage::kColor));
    Choose(CKepDisplayPage::kImage, 2);
    EXPECT_EQ(settings.GetElement(901)->GetImage(), 20);
}

TEST_F(DisplayPageTest, CustomColourOnlyWhenTheDialogSaysOK)
{
    Open();
    Select(1);
    Click(CKepDisplayPage::kCustom);
    EXPECT_EQ(page.dialogs, 1);
    EXPECT_EQ(settings.GetElement(902)->GetColor(), 0x800000u);
    EXPECT_FALSE(page.IsModified());

    page.chosen = 0x123456;
    Click(CKepDisplayPage::kCustom);
    EXPECT_EQ(settings.GetElement(902)->GetColor(), 0x123456u);
    // The chosen colour is also the selected entry of the list, not just the value stored in the
    // element.
    EXPECT_EQ(ColorData(Combo(CKepDisplayPage::kColor)->currentIndex()), 0x123456u);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(DisplayPageTest, ResetOneOrAllElements)
{
    Open();
    // Changed behind the page's back, so it shows which reset reaches it: the single reset leaves
    // the 1 alone, and the full one brings back 0x000080.
    settings.GetElement(903)->SetColor(1);
    Select(1);
    Click(CKepDisplayPage::kReset);
    CKepDisplayElement standard(902);
    standard.SetFromDef(kDisplayDefs[1]);
    EXPECT_EQ(*settings.GetElement(902), standard);
    EXPECT_EQ(settings.GetElement(903)->GetColor(), 1u);
    Click(CKepDisplayPage::kResetAll);
    EXPECT_EQ(settings.GetElement(903)->GetColor(), 0x000080u);
    EXPECT_TRUE(page.IsModified());
}

TEST_F(DisplayPageTest, PreviewPairsTextWithItsBackground)
{
    Open();
    KepRecordingDC dc;
    Select(1);
    page.DrawPreview(dc);
    // Stops the test here if nothing was drawn, since the lines below read the optional's
    // contents.
    ASSERT_TRUE(settings.drawn);
    EXPECT_EQ(settings.drawn->id, 902);
    EXPECT_EQ(settings.drawn->scheme, 2);
    EXPECT_EQ(settings.drawn->text, 902);
    EXPECT_EQ(settings.drawn->background, 901);
    // The definitions of 901 and 902 name each other, so either selection draws the same pair and
    // only the id differs.
    Select(0);
    page.DrawPreview(dc);
    EXPECT_EQ(settings.drawn->text, 902);
    EXPECT_EQ(settings.drawn->background, 901);
    EXPECT_EQ(settings.drawn->id, 901);
}

} // namespace
