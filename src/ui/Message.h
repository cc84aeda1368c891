#pragma once
// Message: one integer code and three arguments, the unit exchanged with the
// host bridge (both ways) and handed from one layer to the layer it opens.
//
//   Message m = Message::Obtain(json);   // host -> app: the JSON text of a message
//   switch (m.what) { case MsgCode::MSG_ON_PAUSE: ... }
//   m.ToJson();                          // {"what":12,"arg1":0,"arg2":0,"extra":"99"}
//
// `extra` may be absent ("null"); it reads as the empty string here, and an
// empty `extra` is written as null.
#include <cstdint>
#include <string>
#include <string_view>

namespace kubrin {

struct Message {
    int32_t what = 0;    // the code: one of MsgCode, or a layer's own code
    int32_t arg1 = 0;    // code-specific
    int32_t arg2 = 0;    // code-specific
    std::string extra;   // code-specific text; empty when absent

    // Parses the JSON text of a message. Missing keys read as 0 or empty.
    // Text that is not a JSON object (or a field of the wrong kind) is
    // refused with a warning: the result (or that field) stays 0 / empty,
    // and code 0 is one no handler acts on.
    static Message Obtain(std::string_view msgString);

    // The text form: a JSON object with exactly the keys "what", "arg1",
    // "arg2" and "extra".
    std::string ToJson() const;

    friend bool operator==(const Message&, const Message&) = default;
};

// The fixed message codes. "to host": sent by the app; "to app": received
// from the host; "layer": handed between layers.
struct MsgCode {
    static constexpr int32_t MSG_ON_PAUSE = 12;                                  // to app: extra = ms time as text
    static constexpr int32_t MSG_ON_RESUME = 13;                                 // to app: extra = ms time as text
    static constexpr int32_t MSG_FINISH_COLOR_AND_TURN_TO_RECOMMEND = 26;        // layer
    static constexpr int32_t MSG_HANDLE_GOLDEN_FINGER_TO_ZEMLO = 4104;           // to app: debug command
    static constexpr int32_t MSG_TURN_TO_GP_VIA_ZEMLO = 4110;                    // to host: open the store page
    static constexpr int32_t MSG_OPEN_INFO_FLOW = 4112;                          // to host: open the news feed
    static constexpr int32_t MSG_SET_INFO_FLOW_OUTSIDE_ENABLE = 4113;            // to host: arg1 1 on, 0 off
    static constexpr int32_t MSG_INFO_FLOW_ACCEPT = 4114;                        // to host: arg1 entrance
    static constexpr int32_t MSG_RESULT_INFO_FLOW_PERMISSION = 4115;             // to app: arg1 1 granted
    static constexpr int32_t MSG_START_LOAD_AD = 4300;                           // to host: arg1 ad module
    static constexpr int32_t MSG_START_SHOW_AD = 4301;                           // to host: arg1 = arg2 = module
    static constexpr int32_t MSG_START_HIDE_AD = 4302;                           // to host: arg1 banner module
    static constexpr int32_t MSG_CHECK_REWARDED_VIDEO_STATE = 4303;              // to host
    static constexpr int32_t MSG_START_SHOW_REWARDED_VIDEO = 4304;               // to host: arg1 entrance
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_AD_MODULE_LOADED = 4305;        // to app: arg1 module
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_AD_MODULE_SHOWN = 4306;         // to app: arg1 module, arg2 banner height
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_AD_MODULE_CLOSED = 4307;        // to app: arg1 module
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_READY = 4308;    // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_STARTED = 4309;  // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_FINISHED = 4310; // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_ERROR = 4311;    // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_REWARDED_VIDEO_CANCEL = 4312;   // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_FB_FAKE_BANNER_CLOSE = 4313;    // to app
    static constexpr int32_t MSG_NOTIFY_TO_ZEMLO_SHOW_RESUME_GAME_INTERSTITIAL = 4314;  // to app
    static constexpr int32_t MSG_GDPR_CHECK = 4404;                              // to host
    static constexpr int32_t MSG_GDPR_NOTIFY_TO_ZEMLO_CHECK_RESULT = 4405;       // to app: arg1 1 EU
    static constexpr int32_t MSG_GDPR_ON_SIGN_AGREEMENT_DIALOG_SHOW = 4406;      // to host
    static constexpr int32_t MSG_GDPR_AGREE = 4407;                              // to host
    static constexpr int32_t MSG_GDPR_DISAGREE = 4408;                           // to host: arg1 1 guide, 2 otherwise
    static constexpr int32_t MSG_GDPR_NOTIFY_TO_ZEMLO_DISAGREE_RESULT = 4409;    // to app: arg1 1 success
    static constexpr int32_t GAME_MODEL_ID = 30001;                              // layer
};

}  // namespace kubrin
