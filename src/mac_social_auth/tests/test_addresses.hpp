#pragma once

#include <string>

#include "quillmere/mac_social_auth/auth_addresses.hpp"

namespace quillmere::social_auth::testing {

// The hosted configuration's values, fixed here so the tables read the same in every build.
inline const AuthAddresses kHosted{"https", "auth.quillmere.app", "", "app.quillmere.reader"};

inline const std::string kPrefix = "https://auth.quillmere.app/auth/v1/authorize?";
inline const std::string kCallback = "app.quillmere.reader://auth/callback";
inline const std::string kGoodQuery =
    "provider=google&redirect_to=app.quillmere.reader%3A%2F%2Fauth%2Fcallback"
    "&code_challenge=E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&code_challenge_method=s256";
inline const std::string kGoodAuthorization = kPrefix + kGoodQuery;

}  // namespace quillmere::social_auth::testing
