// SHA-256 against the published test vectors and messages that end on either side of a block's
// padding, in memory and from a file.
#include "datagen/sha256.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace korvalen::datagen {
namespace {

struct Vector {
    std::string message;
    const char* digest;
};

TEST(Sha256, MatchesKnownDigests) {
    const std::vector<Vector> vectors = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        // The padding fits the last block, just does not, or needs one of its own.
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(119, 'a'), "31eba51c313a5c08226adf18d4a359cfdfd8d2e816b13f4af952f7ea6584dcfb"},
        {std::string(1'000'000, 'a'),
         "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    const test::TempFolder folder;
    for (const Vector& vector : vectors) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(vector.message.data());
        EXPECT_EQ(sha256Hex(bytes, vector.message.size()), vector.digest)
            << vector.message.size() << " bytes";
        const std::string path = folder / "message";
        std::ofstream(path, std::ios::binary) << vector.message;
        EXPECT_EQ(sha256OfFile(path), vector.digest) << vector.message.size() << " bytes";
    }
    EXPECT_EQ(shortHash(vectors[1].digest), "ba7816bf8f01");
    EXPECT_FALSE(sha256OfFile(folder / "missing"));
    EXPECT_FALSE(sha256OfFile(folder.path()));
}

}  // namespace
}  // namespace korvalen::datagen
