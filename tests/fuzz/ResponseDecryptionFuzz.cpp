// Service answers as the app decrypts them: Base64 of RSA blocks, with a key made for this
// target only (its seeds are encrypted with it).
#include "Corvane/foundation/PublicFunction.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* kTestKey =
    "MIICeAIBADANBgkqhkiG9w0BAQEFAASCAmIwggJeAgEAAoGBAK/vxYrlGp80FZB4OYgEaxtI2w7Wa3vV"
    "IzrvXnsx6ifSL5/rfvDmlTTLQDBPFjFpaWLEeWwPa7hwXEGl/OSfcPsYujyPQUo7zuCb17j59jlupAkD"
    "0v9nDhrJ/IsQuPjMRX9IlhnDdR1TkvlEHJlXloPlQ6+/n22iRm2JaqL/o4exAgMBAAECgYA6kC6KYF6v"
    "NdAjydEktIvOhj7cvoUCsFzMxlcF3QSbgrx1mBcmKyrpauqP6hNyGSuKQ+pDDRMHTud2tsDqfSRG84BJ"
    "GORcVHKZYGUMa6hRlY9uEJBVC4igpxhi/JbEqxq8+V8vf/rrdYHa/DOzBQpukhFhMrxuv++Kc9wqeCsw"
    "bQJBANv9E0rXpVjseJbP/ELBIywrWtMAN4WPGcmgzENhT0bzb7RzBG2uHUakSYeH94LupOK26LumSgdV"
    "MudmZDQPxPMCQQDMvKNJQP3FDgQMgx8hEoA9gd+VZleB9AYJ+wwu7BWCFrE9RboI02Mi34rgTkcoNDcQ"
    "WdUboqhoC0O5C5NppvnLAkEAlmP9w2WHKTKIAfnv56bnp7N/5M26Jzk8FOYznkCxFL0peYBD38NvSjLX"
    "/aqLH9yLpl4K3vYAl+C76wvJpvm81wJBAIpfvGSYPmveqzHhtTpfDLmFe524C9DTIvm/6V4VRfwkZiop"
    "ZDDu3gQF3hD4FvO/RrAQZw5Eg1m+s0jv3/P6XL0CQQC28QE+1N+dHDJ8AxQBoDJKz2et7jfkfQTW6WcG"
    "CUKarjz1HDmGJKzlRI8rVvQLF9wmx5qigL7P5fnzEY7XGAYN";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)corvane::app::PublicFunction::decryptResponse(corvane::fuzz::text(data, size), kTestKey);
  return 0;
}
