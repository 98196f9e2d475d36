program arithmetic;
{$mode objfpc}{$H+}
uses SysUtils;
var
  i, a, b: Integer;
  big: Int64;
  x: Double;
begin
  a := 17; b := 5;
  WriteLn(a + b, ' ', a - b, ' ', a * b, ' ', a div b, ' ', a mod b);
  WriteLn(-a div b, ' ', -a mod b, ' ', a div -b);
  WriteLn(2 + 3 * 4 - 6 div 2, ' ', (2 + 3) * 4);
  WriteLn(12 and 10, ' ', 12 or 3, ' ', 12 xor 10, ' ', 1 shl 10, ' ', 1024 shr 3);
  big := 1;
  for i := 1 to 20 do big := big * i;
  WriteLn(big);
  x := 10 / 4;
  WriteLn(x:0:3, ' ', (1 / 3):0:6, ' ', Round(2.5), ' ', Round(3.5), ' ', Trunc(-2.7));
  WriteLn(Abs(-7), ' ', Abs(-2.5):0:1, ' ', Sqr(3), ' ', Sqrt(2):0:5);
  WriteLn(FloatToStr(0.1), ' ', FloatToStr(2.5), ' ', FloatToStr(100));
  WriteLn(Odd(3), ' ', Odd(4), ' ', Succ(5), ' ', Pred(5));
end.
