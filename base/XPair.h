// Key-value pair and the ordering used by ordered containers.
#pragma once

template <typename K, typename V>
class XPAIR
{
 public:
  XPAIR() : key(), value() {}
  XPAIR(const K& k, const V& v) : key(k), value(v) {}

  bool operator==(const XPAIR& other) const { return key == other.key && value == other.value; }
  bool operator!=(const XPAIR& other) const { return !(*this == other); }

  K key;
  V value;
};

// Stateless strict ordering: a before b. Strings order by the string order
// (length first, then from the last character towards the first) through
// their own operator<.
template <typename T>
class XLESS
{
 public:
  bool operator()(const T& a, const T& b) const { return a < b; }
};

// Pairs order by their keys only; values never take part.
template <typename K, typename V>
class XLESS<XPAIR<K, V>>
{
 public:
  bool operator()(const XPAIR<K, V>& a, const XPAIR<K, V>& b) const { return XLESS<K>()(a.key, b.key); }
};
