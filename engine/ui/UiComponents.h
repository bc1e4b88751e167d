#pragma once
// Scene-file loaders of the UI module. Every widget needs a "RectTransform" entry before it:
//   { "type": "Canvas", "referenceResolution": [1280, 720], "sortingOrder": 0, "worldSpace": false }
//   { "type": "RectTransform", "anchorMin": [0,0], "anchorMax": [1,1], "pivot": [0.5,0.5],
//     "size": [100,100], "position": [0,0],
//     "portrait": { ...the same keys, for a canvas taller than wide; absent ones are kept... } }
//   { "type": "Image", "color": "#FFFFFF", "sprite": "White", "raycastTarget": true }
//   { "type": "Text", "text": "...", "fontSize": 24, "color": "#FFFFFF", "alignment": "MiddleCenter",
//     "shadow": "#00000099", "shrinkToFit": false }
//   { "type": "Button", "color": "#3A6BB8", "label": "Play", "labelColor": "#FFFFFF", "labelShadow": "#00000088" }
//   { "type": "Slider", "min": 0, "max": 1, "value": 0.5, "wholeNumbers": false, "interactable": true,
//     "fillColor": "#4CCC4C", "handleColor": "#FFFFFF", "showHandle": true,
//     "trackHeight": 1 }
//   { "type": "Toggle", "isOn": true, "label": "Music" }
//   { "type": "Dropdown", "options": ["Online", "LAN", "Offline"], "value": 0, "textColor": "#1A1A1A" }
//   { "type": "InputField", "text": "", "placeholder": "Name", "characterLimit": 16, "textColor": "#1A1A1A" }
//   { "type": "ActivateOnClick", "target": "Canvas/Settings", "active": true }
//   { "type": "MessageBox" }   { "type": "RateUsDialog", "storeUrl": "https://..." }
// Every graphic also takes "cornerRadius" (canvas units) for rounded corners.
namespace Engine {

void RegisterUiComponents();

}  // namespace Engine
