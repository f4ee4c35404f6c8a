#pragma once
// Engine errors that users see. A CoreError's message is a translation key
// beginning with "ZEL_CORE-ERROR-"; its details are the named values of the
// text. Across the WebAssembly boundary it arrives as a JavaScript error of the
// subclass's name with `message` = the key and `details`, so the page can
// translate it.
#include <functional>
#include <initializer_list>
#include <string>

#include "util/errors.hpp"
#include "util/json.hpp"

namespace zel {

class CoreError : public EngineError {
 public:
  CoreError(const std::string& key, Json details);
  std::string name() const override { return "CoreError"; }
  // The translation key (the message).
  const std::string& key() const { return key_; }
  // The text form: the key, a blank and the details as JSON in parentheses.
  std::string toString() const;
  // A translator's instant translation of the key with the details as
  // parameters.
  using Translator = std::function<std::string(const std::string& key, const Json& params)>;
  std::string translatedMessage(const Translator& translate) const;

 private:
  std::string key_;
};

// details: {state}
class InvalidTournamentStateError : public CoreError {
 public:
  explicit InvalidTournamentStateError(const std::string& state);
  std::string name() const override { return "InvalidTournamentStateError"; }
};

// details: {message: "Check-in is not possible anymore"}
class LateCheckInNotPossibleError : public CoreError {
 public:
  LateCheckInNotPossibleError();
  std::string name() const override { return "LateCheckInNotPossibleError"; }
};

// details: {disciplineName, disciplineShortName}
class NotEnoughEntriesError : public CoreError {
 public:
  // Takes `name` and `shortName` of the discipline record.
  explicit NotEnoughEntriesError(const Json& discipline);
  NotEnoughEntriesError(const std::string& disciplineName, const std::string& disciplineShortName);
  std::string name() const override { return "NotEnoughEntriesError"; }
};

// details: {}
class NoNewRoundPossibleError : public CoreError {
 public:
  NoNewRoundPossibleError();
  std::string name() const override { return "NoNewRoundPossibleError"; }
};

// details: {pouleName, count}
class InvalidPouleSizeError : public CoreError {
 public:
  InvalidPouleSizeError(const std::string& pouleName, int count);
  std::string name() const override { return "InvalidPouleSizeError"; }
};

// details: {count}
class InvalidPoulesEntryCountError : public CoreError {
 public:
  explicit InvalidPoulesEntryCountError(int count);
  std::string name() const override { return "InvalidPoulesEntryCountError"; }
};

// A value outside a closed list: "Unreachable case: " and the value as JSON.
class UnreachableCaseError : public EngineError {
 public:
  explicit UnreachableCaseError(const Json& value);
  std::string name() const override { return "UnreachableCaseError"; }
};

// Throws InvalidTournamentStateError with the actual state unless it is one of
// the allowed states.
void assertTournamentState(const std::string& state, std::initializer_list<const char*> allowed);

}  // namespace zel
