/*
 * Describes the test components to the reflection system, so that stage files can create them by
 * type name, set their fields and bind events to their operations. Each StaticType builds its
 * description once, on the first call, and type() returns that same object. Probe's lifecycle
 * hooks go through Note into one journal shared by the whole process. Nothing here empties it, so
 * a test clears it before the part it wants to check.
 */
#include "support/Probe.h"

#include <stdexcept>

#include "reflect/TypeBuilder.h"

namespace ts::test {

// A function-local static exists from the first call on, whatever the order in which other files'
// statics are set up. Callers get the list itself and may clear it.
std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

// The strings are the names used in stage text: a binding with "op": "Add" and "arg": 5 calls
// Add(5).
const TypeInfo& Probe::StaticType() {
    static const TypeInfo t = TypeBuilder<Probe>("Probe")
                                  .Field("count", &Probe::count)
                                  .Field("throwOnFrame", &Probe::throwOnFrame)
                                  .Field("target", &Probe::target)
                                  .Op("Ping", &Probe::Ping)
                                  .Op("Add", &Probe::Add)
                                  .Op("Touch", &Probe::Touch)
                                  .Build();
    return t;
}
const TypeInfo& Probe::type() const { return StaticType(); }
TS_REGISTER_TYPE(Probe)

void Probe::Note(const char* what) { Journal().push_back(gameObject().name + "." + what); }
void Probe::Ping() { Note("Ping"); }
// Changes only the count and leaves no journal entry, so tests check it through the field.
void Probe::Add(int n) { count += n; }
void Probe::Touch() { target->name = "touched"; }
void Probe::OnCreate() { Note("OnCreate"); }
void Probe::OnActivate() { Note("OnActivate"); }
void Probe::OnFirstFrame() { Note("OnFirstFrame"); }
void Probe::OnFrame() {
    // Thrown before the note, so a failing frame leaves no "OnFrame" entry.
    if (throwOnFrame) throw std::runtime_error("boom");
    Note("OnFrame");
}
void Probe::OnDeactivate() { Note("OnDeactivate"); }
void Probe::OnDestroyed() { Note("OnDestroyed"); }

const TypeInfo& DesignProbe::StaticType() {
    // Taking Probe's description as the base here also makes sure that it is built first.
    static const TypeInfo t = TypeBuilder<DesignProbe>("DesignProbe", &Probe::StaticType()).RunsAtDesignTime().Build();
    return t;
}
const TypeInfo& DesignProbe::type() const { return StaticType(); }
TS_REGISTER_TYPE(DesignProbe)
void DesignProbe::OnChildrenChanged() { Note("OnChildrenChanged"); }
void DesignProbe::OnSettingsEdited() { Note("OnSettingsEdited"); }

// Has no fields, operations or hooks, so it leaves nothing in the journal.
const TypeInfo& Quiet::StaticType() {
    static const TypeInfo t = TypeBuilder<Quiet>("Quiet").Build();
    return t;
}
const TypeInfo& Quiet::type() const { return StaticType(); }
TS_REGISTER_TYPE(Quiet)

const RecordInfo& Piece::Record() {
    // A plain struct rather than a component, so it gets a record description; Everything holds a
    // list of these in `pieces`.
    static const RecordInfo r =
        RecordBuilder<Piece>("Piece").Field("label", &Piece::label).Field("at", &Piece::at).Field("where", &Piece::where).Build();
    return r;
}

// The limits on `level` and `share` belong to the description, not to the members: C++ code that
// assigns level = 20 directly is not held to 10.
const TypeInfo& Everything::StaticType() {
    static const TypeInfo t = TypeBuilder<Everything>("Everything")
                                  .Field("flag", &Everything::flag)
                                  .Field("number", &Everything::number)
                                  .Field("amount", &Everything::amount)
                                  .Field("level", &Everything::level, Between(1, 10))
                                  .Field("share", &Everything::share, AtLeast(0))
                                  .Field("text", &Everything::text)
                                  .Field("mood", &Everything::mood)
                                  .Field("v2", &Everything::v2)
                                  .Field("v3", &Everything::v3)
                                  .Field("color", &Everything::color)
                                  .Field("gradient", &Everything::gradient)
                                  .Field("object", &Everything::object)
                                  .Field("place", &Everything::place)
                                  .Field("probe", &Everything::probe)
                                  .Field("list", &Everything::list)
                                  .Field("pieces", &Everything::pieces)
                                  .Field("onPoke", &Everything::onPoke)
                                  .Build();
    return t;
}
const TypeInfo& Everything::type() const { return StaticType(); }
TS_REGISTER_TYPE(Everything)

}  // namespace ts::test
