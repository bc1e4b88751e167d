#pragma once
// The rate-us dialog: a panel asking for a rating with "Rate" (opens `storeUrl`) and "Later".
// Like the message box it lives on an always-active object and shows or hides its panel.
#include <string>

#include "engine/core/Component.h"

namespace Engine {

class RateUsDialog : public Component {
public:
    std::string storeUrl;  ///< a setting of the game; empty: "Rate" only closes the dialog

    /// The first active dialog of the current device.
    static RateUsDialog* Find(std::string_view objectName = "RateUsDialog");

    bool IsVisible() const;
    void Show();
    void Hide();

    void Awake() override;

private:
    void Build();
    SceneObject* panel_ = nullptr;
};

}  // namespace Engine
