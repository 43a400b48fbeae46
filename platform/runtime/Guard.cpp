/*
 * Turns a caught exception into a log entry: a missing reference is logged as an error, anything
 * else as an exception.
 */
#include "runtime/Guard.h"

namespace ts {

void ThrowMissingReference(const char* typeName) {
    throw MissingReference(std::string("missing reference to ") + typeName);
}

void ReportCallbackFailure(std::exception_ptr error, const Object* context, std::string_view where) {
    try {
        // Rethrowing recovers the type behind the pointer, which must not be null; Guarded calls
        // this from inside its catch block.
        std::rethrow_exception(error);
    } catch (const MissingReference& e) {
        Log::Error(std::string(where) + ": " + e.what(), context);
    } catch (const std::exception& e) {
        Log::Exception(std::string(where) + ": " + e.what(), context);
    } catch (...) {
        Log::Exception(std::string(where) + ": unknown failure", context);
    }
}

}  // namespace ts
