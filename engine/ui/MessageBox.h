#pragma once
// A modal message: title, text and a row of buttons; pressing one hides the box and hands the
// button's label to the answer callback. The component stays on an always-active object (found
// by its name, "MessageBox" in the game's scenes) and shows or hides its child panel.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Engine {

class Button;
class Text;

class MessageBox : public Component {
public:
    using Answer = std::function<void(const std::string& button)>;

    /// The first active message box of the current device, looked up by object name.
    static MessageBox* Find(std::string_view objectName = "MessageBox");

    void Show(const std::string& title, const std::string& text, const std::vector<std::string>& buttons,
              Answer answer = {});
    /// Answers as if the button with this label were pressed; false when there is none.
    bool Choose(const std::string& button);
    void Hide();

    bool isShown() const;
    std::string title() const;
    std::string text() const;
    std::vector<std::string> buttonLabels() const;
    /// The buttons of the current message, in order (pointer tests press them).
    const std::vector<Button*>& buttons() const { return buttons_; }

    void Awake() override;

private:
    void Build();
    void Answered(const std::string& label);

    SceneObject* panel_ = nullptr;
    Text* title_ = nullptr;
    Text* text_ = nullptr;
    SceneObject* buttonRow_ = nullptr;
    std::vector<Button*> buttons_;
    std::vector<std::string> labels_;
    Answer answer_;
};

}  // namespace Engine
