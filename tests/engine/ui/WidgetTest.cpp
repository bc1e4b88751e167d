#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/MessageBox.h"
#include "engine/ui/RateUsDialog.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

using namespace Engine;
using namespace Engine::Testing;

using Widgets = UiFixture;

TEST_F(Widgets, SliderFollowsPressAndDragAndReportsEachChange) {
    // 400 px wide at the centre: x 440..840 maps onto 0..10
    Slider& s = UiFactory::CreateSlider(root(), "Volume", UiLayout::At(Vec2(0.5f), Vec2(400, 40)), 0, 10, 0);
    std::vector<float> seen;
    s.onValueChanged.Subscribe([&](float v) { seen.push_back(v); });
    Down(0, {540, 360});
    Move(0, {740, 360});
    Move(0, {2000, 360});  // beyond the end: clamped
    Up(0, {2000, 360});
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10}));
    s.SetValue(10);  // unchanged: no event
    s.wholeNumbers = true;
    s.SetValue(3.4f);
    s.SetValue(-5);
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10, 3, 0}));
    s.interactable = false;
    Click({740, 360});
    EXPECT_EQ(s.value(), 0);
}

TEST_F(Widgets, ToggleFlipsOnClickAndFromCode) {
    Toggle& t = UiFactory::CreateToggle(root(), "Music", UiLayout::At(Vec2(0.5f), Vec2(300, 40)), "Music", true);
    std::vector<bool> seen;
    t.onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    Click({640, 360});
    Click({640, 360});
    t.SetIsOn(true);  // already on: nothing
    t.SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(t.isOn());
}

TEST_F(Widgets, DropdownOpensPicksAnOptionAndClosesOnAPressElsewhere) {
    Dropdown& d = UiFactory::CreateDropdown(root(), "Network", UiLayout::At(Vec2(0.5f), Vec2(300, 50)),
                                            {"Online", "LAN", "Offline"}, 0);
    Button& behind = UiFactory::CreateButton(root(), "Behind", UiLayout::At(Vec2(0.5f), Vec2(300, 50), Vec2(0, -150)), "x");
    int behindClicks = 0;
    behind.onClick.Subscribe([&] { ++behindClicks; });
    std::vector<int> seen;
    d.onValueChanged.Subscribe([&](int v) { seen.push_back(v); });
    Click({640, 360});
    ASSERT_TRUE(d.expanded());
    Click({640, 360 - 150});  // the third row (index 2), 150 below the centre, lies over the button behind
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_EQ(d.captionText(), "Offline");
    EXPECT_EQ(behindClicks, 0) << "the open list takes the press";
    Click({640, 360});
    Click({50, 700});  // elsewhere: closes, keeps the choice
    EXPECT_FALSE(d.expanded());
    EXPECT_EQ(d.value(), 2);
    d.SetValue(7);  // out of range: the last option
    d.SetValue(2);
    EXPECT_EQ(seen, (std::vector<int>{2}));
}

TEST_F(Widgets, InputFieldTakesTypingUntilReturnOrAPressElsewhere) {
    InputField& f = UiFactory::CreateInputField(root(), "Name", UiLayout::At(Vec2(0.5f), Vec2(300, 50)), "Name");
    f.characterLimit = 5;
    std::vector<std::string> changes, ends;
    f.onValueChanged.Subscribe([&](const std::string& s) { changes.push_back(s); });
    f.onEndEdit.Subscribe([&](const std::string& s) { ends.push_back(s); });
    events().TextInput("ignored");  // not selected yet
    Click({640, 360});
    ASSERT_TRUE(f.isFocused());
    events().TextInput("Bo");
    events().TextInput("\x01");  // control characters never get in
    events().TextInput("\xC3\xA9t");  // one two-byte character and one ascii
    events().TextInput("xyz");  // over the limit of 5 characters
    events().KeyDown(kKeyBackspace);  // removes the 'x'
    events().KeyDown(kKeyBackspace);  // the 't'
    events().KeyDown(kKeyBackspace);  // and then the whole two-byte character
    events().KeyDown(kKeyReturn);
    Frame();
    EXPECT_EQ(changes, (std::vector<std::string>{"Bo", "Bo\xC3\xA9t", "Bo\xC3\xA9tx", "Bo\xC3\xA9t", "Bo\xC3\xA9", "Bo"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"Bo"}));
    EXPECT_FALSE(f.isFocused());
    Click({640, 360});
    events().TextInput("b");
    Click({50, 50});  // a press elsewhere ends the edit too
    EXPECT_EQ(ends, (std::vector<std::string>{"Bo", "Bob"}));
}

TEST_F(Widgets, MessageBoxShowsTitleTextButtonsAndAnswersOnce) {
    SceneObject& holder = UiFactory::CreateElement(root(), "MessageBox", UiLayout::Stretch()).gameObject();
    holder.AddComponent<MessageBox>();
    MessageBox* box = MessageBox::Find();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isShown());
    std::vector<std::string> answers;
    box->Show("", "Connection lost", {"Yes", "No"}, [&](const std::string& a) { answers.push_back(a); });
    Frame();
    EXPECT_TRUE(box->isShown());
    EXPECT_EQ(box->text(), "Connection lost");
    EXPECT_EQ(box->buttonLabels(), (std::vector<std::string>{"Yes", "No"}));
    // press "No" through the pointer: the buttons split the 600 px row of a 640 px box
    Canvas& c = *canvas;
    c.UpdateLayout();
    Vec3 corners[4];
    box->buttons()[1]->rectTransform()->GetWorldCorners(corners);
    Click(Vec2((corners[0] + corners[2]) * 0.5f));
    EXPECT_EQ(answers, (std::vector<std::string>{"No"}));
    EXPECT_FALSE(box->isShown());
    EXPECT_FALSE(box->Choose("Yes")) << "a hidden box answers nothing";
    box->Show("T", "Again", {"Ok"});
    EXPECT_TRUE(box->Choose("Ok"));
    EXPECT_EQ(answers.size(), 1u);
}

TEST_F(Widgets, RateUsDialogShowsAndHides) {
    SceneObject& holder = UiFactory::CreateElement(root(), "RateUsDialog", UiLayout::Stretch()).gameObject();
    auto& dialog = holder.AddComponent<RateUsDialog>();
    EXPECT_FALSE(dialog.IsVisible());
    dialog.Show();
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_EQ(RateUsDialog::Find(), &dialog);
    Frame();
    Click({640 + 0.2f * 560, 360 - 0.3f * 300});  // "Later"
    EXPECT_FALSE(dialog.IsVisible());
}
