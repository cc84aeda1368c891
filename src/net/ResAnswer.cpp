#include "net/ResAnswer.h"

#include <nlohmann/json.hpp>

#include "engine/runtime/Log.h"

namespace kubrin {

namespace {
std::string Dump(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
}  // namespace

ResAnswer ResAnswer::Judge(const RequestResult& result) {
    ResAnswer answer;
    if (!result.IsSuccess()) {
        std::string text = "request failure : http code = " + std::to_string(result.statusCode);
        if (!result.data.empty()) text += "\n" + result.data;
        Log::Warning("ResAnswer", text);
        return answer;
    }
    const nlohmann::json j = nlohmann::json::parse(result.data, nullptr, false);
    if (!j.is_object()) {
        answer.errorMsg = "the answer is not a JSON object";
        Log::Warning("ResAnswer", "request failure : " + answer.errorMsg);
        return answer;
    }
    const auto errorResult = j.find("errorResult");
    const bool hasErrorResult = errorResult != j.end() && errorResult->is_object();
    if (hasErrorResult) {
        const auto code = errorResult->find("errorCode");
        answer.accepted = code != errorResult->end() && code->is_string() && *code == ResConstants::SUCCESS;
    } else {
        const auto code = j.find("errorCode");
        answer.accepted = code == j.end() || code->is_null() || (code->is_number() && *code == 0);
    }
    if (auto msg = j.find("errorMsg"); msg != j.end() && !msg->is_null()) {
        answer.errorMsg = msg->is_string() ? msg->get<std::string>() : Dump(*msg);
    } else if (hasErrorResult) {
        if (auto inner = errorResult->find("errorMsg"); inner != errorResult->end() && !inner->is_null())
            answer.errorMsg = inner->is_string() ? inner->get<std::string>() : Dump(*inner);
    }
    if (auto data = j.find("data"); data != j.end()) answer.data = Dump(*data);
    if (!answer.accepted) Log::Warning("ResAnswer", "request failure : " + answer.errorMsg);
    return answer;
}

}  // namespace kubrin
