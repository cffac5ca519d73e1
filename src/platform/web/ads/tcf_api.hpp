#pragma once
// The consent tool's answer for the page's scripts and the frames inside it: the IAB's page API
// `__tcfapi` (ping, getTCData, addEventListener, removeEventListener) answers with the same TC
// string the app's ad network holds, so a web ad script reads the consent the standard way.
// What the API says is decided here, from the consent tool alone; the page's script
// (page/tcfapi.js) only relays it.
#include <string>

#include "platform/ad_network.hpp"
#include "platform/local_ads/local_ad_network.hpp"

namespace platform::web {

// Tells the page API whenever what it says changed (call once a frame): the JSON
// {"ping": PingReturn, "tcData": TCData or null}, tcData null while there is nothing to tell
// yet (whether GDPR applies is unknown, or the dialog is still to come).
class TcfPublisher {
public:
    void publish(platform::local_ads::LocalAdNetwork& ads);

private:
    std::string state_json(const ConsentRecord* record, const std::string& dialog_tc, bool failed);

    bool m_started = false;
    bool m_user_answers = false;  // this visit's consent comes from the dialog, not a kept answer
    ConsentRecordPtr m_record;    // held, so that a new record cannot take its address
    std::string m_dialog_tc;
    bool m_failed = false;
};

}  // namespace platform::web
