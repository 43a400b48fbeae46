#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ts {

class GameObject;
class Stage;

struct TriggerRecord {
    int64_t frame = 0;
    double time = 0;     // scaled game time, seconds
    std::string object;  // scene path of the animated object: "Morvane/dollPos/XDoll(Clone)"
    std::string trigger;
};

// Every trigger fired on the stage's animators, in order, taken or not: what tests look at.
class TriggerLog {
public:
    explicit TriggerLog(const Stage& stage) : stage_(stage) {}

    // The stage's log, made on first use.
    static TriggerLog& Of(Stage& stage);

    void Record(const GameObject& object, std::string_view trigger);
    const std::vector<TriggerRecord>& records() const { return records_; }
    // Trigger names in order, of one object path or of all.
    std::vector<std::string> Fired(std::string_view object = {}) const;
    void Clear() { records_.clear(); }

private:
    const Stage& stage_;
    std::vector<TriggerRecord> records_;
};

}  // namespace ts
