// The layer's unsigned integer of fixed capacity, for the exact paths of
// the number conversions in both directions: the digits of a double's exact
// value (decimal_digits) and the double nearest to a decimal value
// (nearest_double).  32-bit limbs, lowest first; every operation is integer
// arithmetic alone, usable at compile time for the tables built from it.
// The capacity holds 2624 bits; the callers keep their numbers below that.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>

namespace textio {

class BigInteger {
public:
    static constexpr std::size_t capacity = 82;

    constexpr explicit BigInteger(std::uint64_t value) {
        limbs_[0] = static_cast<std::uint32_t>(value);
        limbs_[1] = static_cast<std::uint32_t>(value >> 32);
        size_ = limbs_[1] != 0 ? 2 : 1;
    }

    // this = this x factor + addend.
    constexpr void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (std::size_t k = 0; k < size_; ++k) {
            const std::uint64_t product = std::uint64_t{limbs_[k]} * factor + carry;
            limbs_[k] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
        trim();
    }

    constexpr void multiply(std::uint32_t factor) { multiplyAdd(factor, 0); }

    // this = this x 5^exponent, thirteen factors of five at a time.
    constexpr void multiplyByPowerOfFive(int exponent) {
        constexpr std::uint32_t fiveTo13 = 1220703125u;
        for (; exponent >= 13; exponent -= 13) multiply(fiveTo13);
        std::uint32_t rest = 1;
        for (; exponent > 0; --exponent) rest *= 5;
        multiply(rest);
    }

    constexpr void shiftLeft(int count) {
        const auto whole = static_cast<std::size_t>(count / 32);
        const int part = count % 32;
        if (part != 0) multiply(std::uint32_t{1} << part);
        if (whole == 0 || isZero()) return;
        for (std::size_t k = size_; k-- > 0;) limbs_[k + whole] = limbs_[k];
        for (std::size_t k = 0; k < whole; ++k) limbs_[k] = 0;
        size_ += whole;
    }

    // Divides by `divisor` and returns the remainder.
    constexpr std::uint32_t divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (std::size_t k = size_; k-- > 0;) {
            const std::uint64_t part = (remainder << 32) | limbs_[k];
            limbs_[k] = static_cast<std::uint32_t>(part / divisor);
            remainder = part % divisor;
        }
        trim();
        return static_cast<std::uint32_t>(remainder);
    }

    constexpr bool isZero() const { return size_ == 1 && limbs_[0] == 0; }

    // The count of significant bits: 0 for zero.
    constexpr int bitLength() const {
        int bits = static_cast<int>(32 * (size_ - 1));
        for (std::uint32_t top = limbs_[size_ - 1]; top != 0; top >>= 1) ++bits;
        return bits;
    }

    // The 64 bits from bit `position` up (bits below bit 0 are zeros, so a
    // negative position shifts the number up).
    constexpr std::uint64_t bitsFrom(int position) const {
        if (position < 0) return position <= -64 ? 0 : bitsFrom(0) << -position;
        const auto at = static_cast<std::size_t>(position / 32);
        const int offset = position % 32;
        const std::uint64_t low = limb(at) | std::uint64_t{limb(at + 1)} << 32;
        if (offset == 0) return low;
        return low >> offset | std::uint64_t{limb(at + 2)} << (64 - offset);
    }

    friend constexpr std::strong_ordering operator<=>(const BigInteger& a, const BigInteger& b) {
        if (a.size_ != b.size_) return a.size_ <=> b.size_;
        for (std::size_t k = a.size_; k-- > 0;) {
            if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] <=> b.limbs_[k];
        }
        return std::strong_ordering::equal;
    }
    friend constexpr bool operator==(const BigInteger& a, const BigInteger& b) {
        return (a <=> b) == 0;
    }

private:
    constexpr std::uint32_t limb(std::size_t at) const { return at < size_ ? limbs_[at] : 0; }

    constexpr void trim() {
        while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    }

    std::array<std::uint32_t, capacity> limbs_{};
    std::size_t size_ = 1;
};

}  // namespace textio
