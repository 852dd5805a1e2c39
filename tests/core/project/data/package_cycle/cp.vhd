-- Package cp; its body (cpbody.vhd) uses cq, which uses cp.
package cp is
  subtype small is integer range 0 to 15;
  function f (x : small) return small;
end cp;
