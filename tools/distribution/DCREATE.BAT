@ECHO OFF
REM First run of Tavero on node %2 in %1: makes its directories and data files.
%1\TAVERO.EXE %2 %1
