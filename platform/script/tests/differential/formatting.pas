program formatting;
{$mode objfpc}{$H+}
uses SysUtils;
var
  d: Double;
begin
  d := 1234.5678;
  WriteLn(Format('%d|%5d|%-5d|%s|%.2f|%8.3f', [42, 42, 42, 'txt', d, d]));
  WriteLn(Format('%x|%.4d|%%|%s', [255, 7, 'end']));
  WriteLn(FormatFloat('0.00', d), ' ', FormatFloat('#,##0.00', d), ' ', FormatFloat('000', 7));
  WriteLn(FormatFloat('0.###', 2.5), ' ', FormatFloat('0.0', 0.25), ' ', FormatFloat('0', 2.5));
  WriteLn(FloatToStr(StrToFloat('3.25') * 2), ' ', IntToStr(Round(StrToFloat('2.5') * 3)));
  WriteLn(d:10:2, '|', 42:6, '|', 'x':3, '|');
end.
