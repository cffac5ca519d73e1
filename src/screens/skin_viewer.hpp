#pragma once
// The skin page's 3-D figure: the profile's skin on the game's player figure, with the arm width
// the product's skins.json gives it. It shows the front first, turns once round on its own, then
// rests (and draws nothing) until dragged; a drag turns it, and stops the turn on its own. A user
// who asked for less motion sees it rest at the front from the start.
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

class SkinViewer : public engine::Component, public engine::DragHandler {
public:
    static void describe(engine::TypeBuilder<SkinViewer>& t);
    int skin = 1;  // the profile's Skin1 ... Skin6; the node carries the skin_model
    // Degrees of turn per canvas unit of drag: a drag across the figure turns it about half way.
    static constexpr float kDegreesPerUnit = 0.4f;

    void start() override;
    void on_enable() override;
    void on_drag(float dx, float dy) override;

    // Whether skins.json (the game's skin-pack list) gives `texture` the slim arms; a list that
    // does not parse, or does not name it, gives classic arms. `problem` (when given) says why a
    // list could not be read ("" when it could).
    static bool slim_in(const std::string& skins_json, const std::string& texture, std::string* problem = nullptr);

private:
    engine::SkinModel& figure();  // its node's, made when the design gave it none
    engine::Sequence read_arm_width(std::string texture);
    engine::Sequence turn_once();
    bool m_touched = false;
};
