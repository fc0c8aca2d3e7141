// The Process Options window offscreen: what it shows of the records, the rules
// its clicks run, Cancel, the spin buttons, its pages and its placement.
#include "orvex/processing_ui/proc_opt_form.h"
#include "orvex/testing/qt_application.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orvex;

namespace {

// Each test gets a form on a fresh `ProcessWindows`. Host callbacks count name rebuilds and
// collections, store handler exceptions in `errors`, and read `loaded` and `common` from fields
// the test can change.
class ProcOptForm : public ::testing::Test {
protected:
    ProcOptForm() {
        orvex::testing::TestApplication();
        // The runner catches `std::exception`, so a failing handler becomes an entry in `errors`;
        // tests assert on its count instead of crashing.
        host.Run = [this](const std::function<void()> &handler) {
            try {
                handler();
            } catch (const std::exception &e) {
                errors.push_back(e.what());
            }
        };
        host.OutputNameChanged = [this] { ++nameBuilds; };
        host.CollectOptions = [this] { ++collections; };
        // `loaded` is read on each call, so setting it mid-test changes what later clicks do.
        host.SurveyLoaded = [this] { return loaded; };
        host.SurferAvailable = [] { return true; };
        // `common` is null until a test sets it, and `Place` then falls back to the other anchors
        // or the screen centre.
        host.CommonProcess = [this] { return common; };
        form = std::make_unique<TProcOptForm>(windows, host);
    }
    // Uses EXPECT rather than ASSERT, so the failure message names the missing widget and the
    // caller gets null.
    template <typename T = QWidget> T *Find(const char *name) {
        T *widget = form->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // `index` is the button's id in the group's `QButtonGroup`.
    QAbstractButton *Item(const char *group, int index) {
        return Find<TRadioGroup>(group)->Buttons()->button(index);
    }
    // The captions of the buttons a radio group offers.
    QStringList Offered(const char *group) {
        // Hidden buttons are skipped, so the list shows only what the rules currently offer.
        QStringList captions;
        for (QAbstractButton *button : Find<TRadioGroup>(group)->Buttons()->buttons())
            if (!button->isHidden()) captions << button->text();
        return captions;
    }
    // Returns the pair (checked, enabled).
    std::pair<bool, bool> State(const char *box) {
        auto *b = Find<QCheckBox>(box);
        return {b->isChecked(), b->isEnabled()};
    }

    ProcessWindows windows;
    ProcOptHost host;
    std::vector<std::string> errors;
    int nameBuilds = 0, collections = 0;
    bool loaded = false;
    QWidget *common = nullptr;
    // Declared last, so it is destroyed first, before `windows` and `host`, which it refers to.
    std::unique_ptr<TProcOptForm> form;
};

TEST_F(ProcOptForm, CreatedOnScaleCoefWithItsPagesAndTheRulesAlreadyApplied) {
    EXPECT_EQ(form->windowTitle(), "Process Options");
    QStringList titles;
    for (int i = 0; i < form->Pages()->count(); ++i)
        titles << form->Pages()->tabText(i);
    EXPECT_EQ(titles, QStringList({"&Main", "&Other", "SurfOpt", "SurfPage", "Scale Coef"}));
    EXPECT_EQ(form->CurrentPage(), TProcOptForm::ScaleCoefPage);
    EXPECT_TRUE(Item("RadioGroup_OutputUnits", 2)->isChecked());
    EXPECT_EQ(Item("RadioGroup_OutputUnits", 2)->text(), "App. Risistivity");
    // Apparent units lock the corrections from the start, not only after a click.
    for (const char *box :
         {"CheckBox_PhaseCorrection", "CheckBox_CurrentNorm", "CheckBox_MinusAir"})
        EXPECT_EQ(State(box), std::make_pair(true, false)) << box;
    EXPECT_EQ(State("CheckBox_Freq2Norm"), std::make_pair(false, false));
    EXPECT_FALSE(Find<TRadioGroup>("RadioGroup_SignalType")->Box()->isEnabled());
    // The memo shows one line per entry with no trailing line end, so 14 here means 14 default
    // coefficients.
    EXPECT_EQ(Find<QPlainTextEdit>("Memo_ScaleCoef")->toPlainText().split('\n').size(), 14);
    EXPECT_EQ(Find<QComboBox>("ComboBox_ColorMap")->currentText(), "Rainbow");
    EXPECT_EQ(Find<QComboBox>("ComboBox_PageSize")->currentText(), "A4");
    EXPECT_FALSE(Find<QLineEdit>("Edit_NumLevels")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("Edit_VoltLimits_Min")->text(), "0.5");
}

// Each row: clicks on radio items (group, index) in order, then what the
// window shows.
struct ClickCase {
    // Shown by SCOPED_TRACE when an expectation in this case fails.
    const char *what;
    std::vector<std::pair<const char *, int>> clicks;
    // The captions the component group must still offer after the clicks.
    QStringList components;
    // The id of the component button that must be checked, and the index the record must hold.
    int component;
    // Pairs of check box name and expected (checked, enabled).
    std::vector<std::pair<const char *, std::pair<bool, bool>>> boxes;
};

TEST_F(ProcOptForm, ClicksRunTheRulesAndTheWindowShowsTheirResult) {
    const std::vector<ClickCase> cases = {
        {"PPM while Phs is chosen leaves Inph of three",
         {{"RadioGroup_FieldComponent", 3}, {"RadioGroup_OutputUnits", 3}},
         {"&Mod", "&Quad", "&Inph"},
         2,
         {{"CheckBox_PhaseCorrection", {true, false}}, {"CheckBox_AppLimits", {false, true}}}},
        {"App. Cond. locks the corrections and opens limits and filter",
         {{"RadioGroup_OutputUnits", 1}},
         {"&Mod", "&Quad", "&Inph", "&Phs"},
         0,
         {{"CheckBox_PhaseCorrection", {true, false}},
          {"CheckBox_Freq2Norm", {false, false}},
          {"CheckBox_AppLimits", {false, true}},
          {"CheckBox_SFilter", {false, true}}}},
        {"Signal with ADC Custom unlocks the four without changing them",
         {{"RadioGroup_OutputUnits", 0}, {"RadioGroup_SignalType", 1}},
         {"&Mod", "&Quad", "&Inph", "&Phs"},
         0,
         {{"CheckBox_PhaseCorrection", {true, true}},
          {"CheckBox_CurrentNorm", {true, true}},
          {"CheckBox_MinusAir", {true, true}},
          {"CheckBox_Freq2Norm", {false, true}},
          {"CheckBox_AppLimits", {false, false}},
          {"CheckBox_SFilter", {false, false}}}},
        {"Signal with ADC Standart keeps them locked",
         {{"RadioGroup_OutputUnits", 0}},
         {"&Mod", "&Quad", "&Inph", "&Phs"},
         0,
         {{"CheckBox_CurrentNorm", {true, false}}}},
    };
    for (const ClickCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts over from default options and a new form, so rules from earlier cases
        // do not carry over.
        windows = ProcessWindows{};
        form = std::make_unique<TProcOptForm>(windows, host);
        nameBuilds = 0;
        for (const auto &[group, index] : c.clicks)
            Item(group, index)->click();
        EXPECT_EQ(Offered("RadioGroup_FieldComponent"), c.components);
        EXPECT_TRUE(Item("RadioGroup_FieldComponent", c.component)->isChecked());
        EXPECT_EQ(windows.Options.FieldComponent.ItemIndex, c.component);
        for (const auto &[box, state] : c.boxes)
            EXPECT_EQ(State(box), state) << box;
        // Every radio click must trigger exactly one name rebuild.
        EXPECT_EQ(nameBuilds, static_cast<int>(c.clicks.size())) << "each click rebuilds the name";
    }
    // Only signals offer the inversion file.
    EXPECT_EQ(Offered("RadioGroup_OutputFormat").back(), "1D &Inversion");
    // Choosing id 2, "App. Risistivity", removes the inversion entry and leaves three formats.
    Item("RadioGroup_OutputUnits", 2)->click();
    EXPECT_EQ(Offered("RadioGroup_OutputFormat").size(), 3);
}

TEST_F(ProcOptForm, BoxesAndEditsFollowTheirSwitches) {
    auto *voltMin = Find<QLineEdit>("Edit_VoltLimits_Min");
    EXPECT_FALSE(voltMin->isEnabled());
    Find<QCheckBox>("CheckBox_VoltLimits")->click();
    EXPECT_TRUE(voltMin->isEnabled());
    EXPECT_TRUE(windows.Options.VoltLimits.Checked);
    QTest::keyClicks(voltMin, "7");
    // After the click the cursor is at the end of "0.5", so typing "7" gives "0.57". The edit
    // writes each keystroke straight into the record.
    EXPECT_EQ(windows.Options.VoltMin.Text, "0.57");

    Find<QCheckBox>("CheckBox_NumBreaksDefault")->click();
    EXPECT_TRUE(Find<QLineEdit>("Edit_NumRows")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("Edit_NumColumns")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>("Edit_RSquared")->isEnabled());

    // "By Current" collects the options, once a survey is loaded.
    Item("RadioGroup_OutputUnits", 0)->click();
    Item("RadioGroup_SignalType", 1)->click();
    Find<QCheckBox>("CheckBox_CurrentNorm")->click();
    EXPECT_EQ(State("CheckBox_Freq2Norm"), std::make_pair(false, false));
    EXPECT_EQ(collections, 0);
    loaded = true;
    Find<QCheckBox>("CheckBox_CurrentNorm")->click();
    EXPECT_EQ(State("CheckBox_Freq2Norm"), std::make_pair(false, true));
    EXPECT_EQ(collections, 1);

    // The memo's lines are the coefficients, highest frequency first.
    auto *memo = Find<QPlainTextEdit>("Memo_ScaleCoef");
    // The trailing line end is dropped, giving three coefficients rather than four.
    memo->setPlainText("1\n2\n3\n");
    EXPECT_EQ(windows.Options.ScaleCoefLines, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(ProcOptForm, SpinButtonsStepByTheCoreRules) {
    auto *left = Find<QLineEdit>("Edit_PageLeftMargin");
    Find<TUpDown>("UpDown_PageLeftMargin")->Up()->click();
    EXPECT_EQ(left->text(), "1.1");
    Find<TUpDown>("UpDown_PageLeftMargin")->Down()->click();
    Find<TUpDown>("UpDown_PageLeftMargin")->Down()->click();
    EXPECT_EQ(left->text(), "0.9");
    left->clear();
    // "x" is not a number, so the next Up fails inside the runner; the error is recorded and the
    // text stays as it is.
    QTest::keyClicks(left, "x");
    Find<TUpDown>("UpDown_PageLeftMargin")->Up()->click();
    EXPECT_EQ(left->text(), "x") << "the edit keeps its text";
    ASSERT_EQ(errors.size(), 1u);

    // The filter switch is turned on first. The NPoints edit stays read-only, and only the spin
    // changes it.
    Find<QCheckBox>("CheckBox_SFilter")->click();
    auto *points = Find<TUpDown>("UpDown_SFilterNPoints");
    for (int i = 0; i < 6; ++i)
        points->Up()->click();
    EXPECT_EQ(Find<QLineEdit>("Edit_SFilterNPoints")->text(), "9");
    EXPECT_TRUE(Find<QLineEdit>("Edit_SFilterNPoints")->isReadOnly());
}

TEST_F(ProcOptForm, CancelRestoresTheSnapshotItemsOnly) {
    form->show();
    // `setCurrentIndex` does not emit `activated`, which reports only user choices, so the signal
    // is emitted by hand to run the binding.
    Find<QComboBox>("ComboBox_ColorMap")->setCurrentIndex(0);
    emit Find<QComboBox>("ComboBox_ColorMap")->activated(0);
    Find<QComboBox>("ComboBox_PageSize")->setCurrentIndex(2);
    emit Find<QComboBox>("ComboBox_PageSize")->activated(2);
    Item("RadioGroup_OutputUnits", 1)->click();
    Find<QCheckBox>("CheckBox_LogValues")->click();
    // Cancel must add exactly one rebuild on top of the clicks above.
    const int builds = nameBuilds;
    Find<QPushButton>("Button_Cancel")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(windows.Options.ColorMap.ItemIndex, 3);
    EXPECT_EQ(windows.Options.PageSize.ItemIndex, 2) << "the page is not in the snapshot";
    EXPECT_EQ(windows.Options.OutputUnits.ItemIndex, 2);
    EXPECT_TRUE(Item("RadioGroup_OutputUnits", 2)->isChecked());
    EXPECT_TRUE(windows.Options.LogValues.Checked) << "the logarithm is not in the snapshot";
    EXPECT_EQ(nameBuilds, builds + 1) << "the restored units are part of the name";

    // Ok keeps what was set.
    form->show();
    Item("RadioGroup_OutputUnits", 3)->click();
    Find<QPushButton>("Button_Ok")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(windows.Options.OutputUnits.ItemIndex, 3);

    // A count that is not an integer stops the snapshot with the conversion error.
    windows.Options.NumRows.Text = "many";
    form->show();
    ASSERT_EQ(errors.size(), 1u);
    form->close();
}

TEST_F(ProcOptForm, PagesOfTheMapServerAndPlacement) {
    form->ShowPage(TProcOptForm::SurfOptPage);
    EXPECT_EQ(form->CurrentPage(), TProcOptForm::SurfOptPage);
    form->SetMapServerPages(false);
    EXPECT_FALSE(form->Pages()->isTabVisible(2));
    EXPECT_FALSE(form->Pages()->isTabVisible(3));
    form->ShowPage(TProcOptForm::SurfPagePage);
    // While the map server pages are hidden, the request is ignored and the current page stays
    // where it was.
    EXPECT_NE(form->CurrentPage(), TProcOptForm::SurfPagePage);
    form->ShowPage(TProcOptForm::MainPage);
    EXPECT_EQ(form->CurrentPage(), TProcOptForm::MainPage);

    // Beside the Common Process window when it is visible, with its top.
    QWidget hub;
    // A plain top-level window stands in as the Common Process anchor; once shown it has a real
    // frame geometry.
    hub.setGeometry(100, 120, 592, 183);
    hub.show();
    common = &hub;
    form->show();
    EXPECT_EQ(form->frameGeometry().left(), hub.frameGeometry().right() + 1);
    EXPECT_EQ(form->frameGeometry().top(), hub.frameGeometry().top());
    // Moved away by the user, it docks again.
    form->move(10, 10);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->pos() != QPoint(10, 10); }, 5000));
    EXPECT_EQ(form->frameGeometry().left(), hub.frameGeometry().right() + 1);
    form->close();
}

} // namespace
