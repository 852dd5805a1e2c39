-- Package p, declared here, uses base.
use work.base.all;

package p is
  constant depth : integer := width * 2;
  function twice (x : integer) return integer;
end p;
