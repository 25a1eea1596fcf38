#pragma once
// The program context: process-wide values written once at start-up and read everywhere
// afterwards, and the state of the data gateway (the one shared result set and, in remote
// mode, the signing key). Only start-up writes the first group; only the gateway the second.

#include "platform/db/query_source.h"
#include "platform/db/result_set.h"
#include "platform/remote/signature.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kp {

// How the server database is reached; the numbers are the suite's modes.
enum class ConnectMode : std::int16_t { None = 0, Direct = 2, Remote = 3 };

struct ProgramContext {
    // Start-up values.
    QString App_Dir;  // folder of the running program, ending in "/"
    QString User_Id;
    QString User_Name;
    QString Branch;
    QString School_Name;
    QString Connect_String;  // may hold a password: never shown or logged
    ConnectMode Connect_Mode = ConnectMode::None;
    std::unique_ptr<platform::QuerySource> Db_Connection;  // direct mode only

    // Data gateway.
    platform::ResultSet Query_Result;
    std::unique_ptr<platform::QuerySource> Remote_Service;  // remote mode: lives for one query
    // Makes the remote business object for Connect_String; set by Connect_Database.
    std::function<std::unique_ptr<platform::QuerySource>()> Make_Remote_Service;
    bool Reader_Walking = false;  // a QueryReader holds Query_Result or a stream runs (R3)
    platform::SignKey Sign_Key{};
    platform::SignRule Sign_Rule{};  // the weights and the folding of negative character codes
    QString Access_Key;              // a secret: never shown or logged
};

// The one context of this process.
ProgramContext& Context();

// Puts the context back as it was before start-up (closing any connection). For tests and
// for tools that run start-up more than once.
void Reset_Context();

}  // namespace kp
